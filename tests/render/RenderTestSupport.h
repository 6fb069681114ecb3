#pragma once

#include <YimCore.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lumbra::render::test
{

/** A folder of one test's own, removed with all it holds. */
class TemporaryFolder
{
public:
    TemporaryFolder();
    ~TemporaryFolder();

    /** A path inside the folder; name may hold subfolders. */
    juce::File operator/ (const juce::String& name) const;

    /** Every entry, hidden ones included, by name: a file's bytes, a link's
        target (after "->"), "<folder>" or, for anything else, "<other>". */
    std::map<std::string, std::string> snapshot() const;

    const juce::File root;
};

enum class Container { wav, aiff, flac };

/** Writes samples to file: WAV bits 32 is float, as JUCE writes it. */
void writeAudioFile (const juce::File& file, Container container, int bitsPerSample,
                     const juce::AudioBuffer<float>& samples, double sampleRate);

/** A file read back: samples as JUCE's reader gives them, and its format. */
struct AudioFileContents
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    bool isFloat = false;
    juce::String formatName;
};

AudioFileContents readAudioFile (const juce::File& file);

/** Bursts of low-level noise, each ringing out into silence, so that the
    reverb has both something to do and room to be heard. */
juce::AudioBuffer<float> makeTestSignal (int numChannels, int numSamples, juce::int64 seed);

/** What lumbra-render must write for input: the processor, as its caller
    set it up, run over the input (a mono input on both channels) and then
    over tailLength samples of silence, as one block, starting as a
    running instance would: its dry level already at its setting. */
juce::AudioBuffer<float> renderDirectly (YimCore& processor, const juce::AudioBuffer<float>& input,
                                         double sampleRate, int tailLength);

/** Equal sample by sample within tolerance (0: the same bits), with the
    first difference named. */
::testing::AssertionResult samplesMatch (const juce::AudioBuffer<float>& actual,
                                         const juce::AudioBuffer<float>& expected,
                                         float tolerance);

/** The output of one run of lumbra-render. */
struct RunResult
{
    int exitStatus = -1;
    std::string standardOutput;
    std::string standardError;
};

/** Runs the built lumbra-render with arguments; its standard error is a
    file, not a terminal. */
RunResult runRender (const std::vector<std::string>& arguments);

/** The same with standard error on a pseudo-terminal; standardError holds
    what the terminal received. */
RunResult runRenderOnTerminal (const std::vector<std::string>& arguments);

/** What a caller may have set up for lumbra-render before it starts. */
struct ChildSettings
{
    /** RLIMIT_FSIZE in bytes, or none: a write past it fails as on a full
        disk, with EFBIG ("File too large"). */
    std::optional<juce::int64> fileSizeLimit;

    /** Signals set to be ignored, as nohup ignores SIGHUP.  SIGXFSZ among
        them turns a write past the file size limit into an error. */
    std::vector<int> ignoredSignals;
};

/** lumbra-render started with settings, standard error into a file, and
    not yet waited for. */
class RenderProcess
{
public:
    RenderProcess (const std::vector<std::string>& arguments, const ChildSettings& settings);
    ~RenderProcess();

    /** Sends a signal; false when the process is gone. */
    bool signal (int signalNumber) const;

    /** Waits for the end and collects what it printed. */
    RunResult wait();

private:
    TemporaryFolder captures;   // before pid: the child writes into it from the start

public:
    const pid_t pid;

private:
    bool waited = false;
};

/** Runs lumbra-render with settings and waits for it. */
RunResult runRender (const std::vector<std::string>& arguments, const ChildSettings& settings);

/** A path as lumbra-render takes it. */
inline std::string pathOf (const juce::File& file)  { return file.getFullPathName().toStdString(); }

} // namespace lumbra::render::test
