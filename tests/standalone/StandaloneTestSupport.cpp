/*
 * Starts helper programs for standalone tests with posix_spawn and captures their standard output
 * and error as files in a temporary folder. BackgroundProgram holds one child by its pid: the
 * constructor spawns it, signal and wait act on it only while pid is positive, and wait clears
 * pid, so the destructor kills and reaps only a child nobody waited for. runProgram uses it for
 * runs that end by themselves or after one timed signal. PrivateDisplay uses it to start Xvfb and
 * reads the display number back through a pipe. The xdotool wrappers and window searches poll the
 * display named by DISPLAY through runProgram.
 */
#include "StandaloneTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// The process's own environment, walked as the base of each child's.
extern char** environ;

namespace lumbra::test
{

namespace
{
    /** The test's environment with settings' changes made. */
    std::vector<std::string> environmentFor (const RunSettings& settings)
    {
        std::vector<std::string> variables;

        // An inherited entry is kept only if settings does not name its variable, whether to set
        // or to remove it. For example, environment { DISPLAY: ":5", HOME: none } drops both old
        // entries and adds back only DISPLAY=:5.
        for (auto** variable = environ; *variable != nullptr; ++variable)
        {
            const std::string entry (*variable);
            // An entry without '=' gives npos here, so the whole entry counts as its name.
            const auto name = entry.substr (0, entry.find ('='));

            if (settings.environment.count (name) == 0)
                variables.push_back (entry);
        }

        // Variables mapped to no value are skipped here, which is how a removal takes effect.
        for (const auto& [name, value] : settings.environment)
            if (value.has_value())
                variables.push_back (name + "=" + *value);

        return variables;
    }

    // Builds an argv/envp-style array of pointers into words' strings, ended by nullptr. The
    // pointers stay valid only while words lives unchanged, so the caller keeps both vectors until
    // the spawn.
    std::vector<char*> pointersTo (std::vector<std::string>& words)
    {
        std::vector<char*> pointers;

        for (auto& word : words)
            pointers.push_back (word.data());

        pointers.push_back (nullptr);
        return pointers;
    }

    std::string readWholeFile (const juce::File& file)
    {
        return file.loadFileAsString().toStdString();
    }
} // namespace

BackgroundProgram::BackgroundProgram (const std::string& program, const std::vector<std::string>& arguments,
                                      const RunSettings& settings, int extraOutputDescriptor)
    : captures (juce::File::createTempFile ("captures"))
{
    // createTempFile only picks an unused path; the folder is made here to hold the two capture
    // files.
    captures.createDirectory();
    const auto outputFile = captures.getChildFile ("stdout");
    const auto errorFile = captures.getChildFile ("stderr");

    // argv[0] doubles as the path handed to posix_spawn, which does not search PATH, so program
    // must be a full path.
    std::vector<std::string> words { program };
    words.insert (words.end(), arguments.begin(), arguments.end());
    auto argv = pointersTo (words);
    auto variables = environmentFor (settings);
    auto envp = pointersTo (variables);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // These actions run in the child, in this order, before exec: stdin from /dev/null, then
    // stdout and stderr truncated into the capture files.
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, outputFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, errorFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    // Handed over as descriptor 3 (a pipe the program writes an answer to).
    if (extraOutputDescriptor >= 0)
        posix_spawn_file_actions_adddup2 (&actions, extraOutputDescriptor, 3);

    // Ignored dispositions carry over exec; the rest start as defaults.
    sigset_t ignored, defaults;
    // Every signal starts in the reset set, and each requested signal is taken out of it so that
    // it keeps the ignored disposition across exec.
    sigemptyset (&ignored);
    sigfillset (&defaults);

    for (const int signalNumber : settings.ignoredSignals)
    {
        sigaddset (&ignored, signalNumber);
        sigdelset (&defaults, signalNumber);
    }

    // SIGKILL and SIGSTOP can have no disposition set, so they stay out of the set that is reset
    // to default.
    sigdelset (&defaults, SIGKILL);
    sigdelset (&defaults, SIGSTOP);

    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    posix_spawnattr_setsigdefault (&attributes, &defaults);
    // Without this flag the default set above would have no effect.
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGDEF);

    // posix_spawn cannot ignore a signal in the child, so the test does
    // for the moment of the start, and only on this thread's behalf.
    std::vector<struct sigaction> previous (settings.ignoredSignals.size());

    // previous[i] saves the handler of ignoredSignals[i], so the loop after the spawn restores
    // each signal from the same index.
    for (size_t i = 0; i < settings.ignoredSignals.size(); ++i)
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset (&ignore.sa_mask);
        ::sigaction (settings.ignoredSignals[i], &ignore, &previous[i]);
    }

    pid_t child = -1;
    // posix_spawn returns an error number instead of setting errno, hence strerror (failure)
    // below.
    const int failure = ::posix_spawn (&child, argv[0], &actions, &attributes, argv.data(), envp.data());

    // Restored whether or not the spawn worked.
    for (size_t i = 0; i < settings.ignoredSignals.size(); ++i)
        ::sigaction (settings.ignoredSignals[i], &previous[i], nullptr);

    posix_spawnattr_destroy (&attributes);
    posix_spawn_file_actions_destroy (&actions);

    // On failure pid stays -1, so started() is false and signal, wait and the destructor leave
    // processes alone; the capture folder is still removed.
    if (failure != 0)
    {
        ADD_FAILURE() << "cannot start " << program << ": " << std::strerror (failure);
        return;
    }

    pid = child;
}

BackgroundProgram::~BackgroundProgram()
{
    // The child is killed and then reaped, so no zombie is left, before its capture folder goes.
    if (started())
    {
        signal (SIGKILL);
        wait();
    }

    captures.deleteRecursively();
}

void BackgroundProgram::signal (int signalNumber) const
{
    if (started())
        ::kill (pid, signalNumber);
}

ProgramRun BackgroundProgram::wait()
{
    ProgramRun run;

    if (! started())
        return run;

    int status = 0;

    // Retried when a signal interrupts the wait.
    while (::waitpid (pid, &status, 0) < 0 && errno == EINTR) {}

    // Cleared first, so a second wait or the destructor never touches the reaped pid.
    pid = -1;
    // A normal exit keeps its code; a death by signal gives 128 plus the signal, e.g. SIGKILL (9)
    // gives 137 and SIGTERM (15) gives 143.
    run.exitStatus = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    run.standardOutput = readWholeFile (captures.getChildFile ("stdout"));
    run.standardError = readWholeFile (captures.getChildFile ("stderr"));
    return run;
}

ProgramRun runProgram (const std::string& program, const std::vector<std::string>& arguments, const RunSettings& settings)
{
    BackgroundProgram running (program, arguments, settings);

    // With no delay set, the program runs until it ends by itself.
    if (running.started() && settings.signalAfterMilliseconds > 0)
    {
        // Long enough for the window to come up even on a busy machine; a
        // signal that comes earlier is kept and acted on all the same.
        juce::Thread::sleep (settings.signalAfterMilliseconds);
        running.signal (settings.signalToSend);
    }

    return running.wait();
}

//==============================================================================
PrivateDisplay::PrivateDisplay()
{
    // O_CLOEXEC keeps both ends out of the child; the dup2 to descriptor 3 makes a copy without
    // that flag, so only 3 survives exec.
    int answer[2] = { -1, -1 };

    // With no pipe, no server starts and name() stays empty.
    if (::pipe2 (answer, O_CLOEXEC) != 0)
        return;

    // Xvfb picks a free display number and writes it to descriptor 3.  It
    // must not reset when its last client leaves: that would drop what the
    // test put on the root window, and refuse clients while it resets.
    server = std::make_unique<BackgroundProgram> ("/usr/bin/Xvfb",
                                                  std::vector<std::string> { "-displayfd", "3", "-screen", "0", "1280x1024x24",
                                                                             "-dpi", "96", "-nolisten", "tcp", "-noreset" },
                                                  RunSettings {}, answer[1]);
    ::close (answer[1]);

    std::string number;
    pollfd reading { answer[0], POLLIN, 0 };
    char character = 0;

    // Reads one byte at a time until a newline, end of file, an error or 30 s with no data. For
    // example, "5\n" yields ":5". Closing the write end above lets read return 0 once Xvfb has
    // exited, instead of blocking.
    while (::poll (&reading, 1, 30000) > 0 && ::read (answer[0], &character, 1) == 1 && character != '\n')
        number += character;

    ::close (answer[0]);

    // An empty number means Xvfb wrote nothing in time; name() is then empty.
    if (! number.empty())
        displayName = ":" + number;
}

PrivateDisplay::~PrivateDisplay()
{
    // Asked to end, so that it removes its lock file and socket.
    if (server != nullptr)
    {
        // After wait clears pid, the BackgroundProgram destructor sends no SIGKILL.
        server->signal (SIGTERM);
        server->wait();
    }
}

//==============================================================================
std::string xdotool (const std::vector<std::string>& arguments)
{
    // Runs with the test's environment unchanged, so DISPLAY picks the X server it talks to.
    const auto run = runProgram ("/usr/bin/xdotool", arguments, {});
    // A failed command and an empty answer both come back as an empty string.
    return run.exitStatus == 0 ? run.standardOutput : std::string();
}

bool xdotoolSucceeds (const std::vector<std::string>& arguments)
{
    return runProgram ("/usr/bin/xdotool", arguments, {}).exitStatus == 0;
}

namespace
{
    /** Polls for a while, until the condition holds; whether it did. */
    template <typename Condition>
    bool waitFor (Condition&& condition)
    {
        // 150 tries with 200 ms sleeps: about 30 s, plus the time each check takes.
        for (int attempt = 0; attempt < 150; ++attempt)
        {
            if (condition())
                return true;

            juce::Thread::sleep (200);
        }

        return false;
    }

    std::string firstWindowTitled (const std::string& title)
    {
        // The anchored pattern matches the whole title. Output lists one window id per line, and
        // only the first line is kept, or nothing when the search fails.
        const auto found = xdotool ({ "search", "--onlyvisible", "--name", "^" + title + "$" });
        return found.substr (0, found.find ('\n'));
    }
} // namespace

std::optional<WindowGeometry> windowNow (const std::string& title)
{
    WindowGeometry window;
    window.id = firstWindowTitled (title);

    if (window.id.empty())
        return std::nullopt;

    // "WINDOW=...", "X=...", "Y=...", "WIDTH=...", "HEIGHT=...", one a line.
    juce::StringPairArray values;

    // Each "KEY=value" line becomes one entry of values.
    for (const auto& line : juce::StringArray::fromLines (xdotool ({ "getwindowgeometry", "--shell", window.id })))
        values.set (line.upToFirstOccurrenceOf ("=", false, false), line.fromFirstOccurrenceOf ("=", false, false));

    if (! values.containsKey ("WIDTH"))
        return std::nullopt;   // gone between the two questions

    // getIntValue gives 0 for a key that is missing or not a number.
    window.x = values["X"].getIntValue();
    window.y = values["Y"].getIntValue();
    window.width = values["WIDTH"].getIntValue();
    window.height = values["HEIGHT"].getIntValue();
    return window;
}

std::optional<WindowGeometry> findWindow (const std::string& title)
{
    std::optional<WindowGeometry> window;
    // The lambda keeps the last answer, so a timeout returns the nullopt of the final try.
    waitFor ([&] { window = windowNow (title); return window.has_value(); });
    return window;
}

bool waitUntilNoWindow (const std::string& title)
{
    return waitFor ([&] { return firstWindowTitled (title).empty(); });
}

juce::MemoryBlock storedProcessorState (const juce::File& settingsFile)
{
    juce::MemoryBlock state;

    // An unreadable file or one with no VALUE named filterState leaves the block empty.
    if (auto settings = juce::parseXML (settingsFile))
        for (auto* value : settings->getChildWithTagNameIterator ("VALUE"))
            if (value->getStringAttribute ("name") == "filterState")
                state.fromBase64Encoding (value->getStringAttribute ("val"));

    return state;
}

bool isInstalled (const std::string& program)
{
    // Only /usr/bin is checked, the same fixed directory the tools above are started from.
    return juce::File ("/usr/bin/" + program).existsAsFile();
}

} // namespace lumbra::test
