#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumbra::test
{

/** How one run of a program ended and what it printed. */
struct ProgramRun
{
    int exitStatus = -1;   // 128 + the signal for a program a signal ended
    std::string standardOutput;
    std::string standardError;
};

/** What a run changes in the test's own environment: variables set (a
    value) or removed (none), and signals the program starts with ignored. */
struct RunSettings
{
    std::map<std::string, std::optional<std::string>> environment;
    std::vector<int> ignoredSignals;

    /** Sent this long after the start (ms), or never when 0.  The program
        must then end by itself. */
    int signalAfterMilliseconds = 0;
    int signalToSend = 0;
};

/** Runs program with arguments, standard input from /dev/null and both
    outputs captured, and waits for it to end. */
ProgramRun runProgram (const std::string& program, const std::vector<std::string>& arguments, const RunSettings& settings);

/** A program started as runProgram starts one (its signal timing aside),
    left running while the test works with it.  One that is not waited for
    is ended with SIGKILL when the object goes. */
class BackgroundProgram
{
public:
    BackgroundProgram (const std::string& program, const std::vector<std::string>& arguments, const RunSettings& settings,
                       int extraOutputDescriptor = -1);
    ~BackgroundProgram();

    BackgroundProgram (const BackgroundProgram&) = delete;
    BackgroundProgram& operator= (const BackgroundProgram&) = delete;

    bool started() const noexcept    { return pid > 0; }
    void signal (int signalNumber) const;

    /** Waits for the end; what it printed. */
    ProgramRun wait();

private:
    int pid = -1;
    juce::File captures;
};

/** An X server of the test's own (Xvfb, 1280 x 1024, 96 dpi), for tests
    that change what the whole display shows or tells its clients. */
class PrivateDisplay
{
public:
    PrivateDisplay();
    ~PrivateDisplay();

    PrivateDisplay (const PrivateDisplay&) = delete;
    PrivateDisplay& operator= (const PrivateDisplay&) = delete;

    /** ":<number>", or empty when Xvfb did not start. */
    const std::string& name() const noexcept    { return displayName; }

private:
    std::unique_ptr<BackgroundProgram> server;
    std::string displayName;
};

/** xdotool's answer to a command on the display DISPLAY names; empty on
    failure. */
std::string xdotool (const std::vector<std::string>& arguments);

/** Whether xdotool carried out a command (a click, keys) that answers
    nothing. */
bool xdotoolSucceeds (const std::vector<std::string>& arguments);

/** A window's place and size on the screen, as xdotool reports them. */
struct WindowGeometry
{
    std::string id;
    int x = 0, y = 0, width = 0, height = 0;
};

/** The first visible window of that exact title as it is now, if any. */
std::optional<WindowGeometry> windowNow (const std::string& title);

/** The first visible window of that exact title, once it is mapped (a
    generous limit); none when it never comes. */
std::optional<WindowGeometry> findWindow (const std::string& title);

/** Waits until no visible window of that exact title is left (a generous
    limit); whether none is. */
bool waitUntilNoWindow (const std::string& title);

/** The processor state lumbra-standalone kept in its settings file, or an
    empty block. */
juce::MemoryBlock storedProcessorState (const juce::File& settingsFile);

/** Whether Debian's program of that name is installed in /usr/bin. */
bool isInstalled (const std::string& program);

} // namespace lumbra::test
