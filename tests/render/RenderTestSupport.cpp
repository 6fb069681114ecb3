/*
 * Helpers for tests of the lumbra-render program: temporary folders that remove themselves, audio
 * file writing and reading through JUCE, a reproducible noise signal, an in-process reference
 * render through YimCore, and sample comparison. The run functions start the program as a child
 * with standard input from /dev/null and its output sent into files in a TemporaryFolder, or
 * standard error onto a pseudo-terminal. They then wait for it and read the captures back into a
 * RunResult. RenderProcess splits this into start, signal and wait so a test can act on a running
 * child, and its destructor kills and reaps a child nobody waited for.
 */
#include "RenderTestSupport.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The test's own environment, passed as it is to children started with posix_spawn; execv hands it
// on implicitly.
extern char** environ;

namespace lumbra::render::test
{

namespace
{
    // The wav case breaks out to the WAV return at the end, which also serves any value outside
    // the three enumerators.
    std::unique_ptr<juce::AudioFormat> formatFor (Container container)
    {
        switch (container)
        {
            case Container::aiff: return std::make_unique<juce::AiffAudioFormat>();
            case Container::flac: return std::make_unique<juce::FlacAudioFormat>();
            case Container::wav:  break;
        }

        return std::make_unique<juce::WavAudioFormat>();
    }

    /** A new, empty folder with a name no other has, even among test
        programs that start in the same instant. */
    juce::File makeUniqueFolder()
    {
        // mkdtemp rewrites the trailing XXXXXX in place, so the pattern is kept in a writable
        // std::string, its data() buffer is handed over, and the returned path is that rewritten
        // string.
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("lumbra-render-test-XXXXXX").getFullPathName().toStdString();

        if (::mkdtemp (pattern.data()) == nullptr)
            ADD_FAILURE() << "cannot make a folder " << pattern << ": " << std::strerror (errno);

        return juce::File (pattern);
    }

    // Returns raw bytes, not text; an empty block yields an empty string without touching its data
    // pointer, so a capture the child left empty reads as "".
    std::string readWholeFile (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes.isEmpty() ? std::string() : std::string ((const char*) bytes.getData(), bytes.getSize());
    }

    /** argv for posix_spawn: the program, then the arguments. */
    std::vector<char*> argumentVector (std::vector<std::string>& words)
    {
        // The pointers point into the strings of words, so words must outlive argv and must not be
        // resized; the reference is non-const because exec wants char*, which only a mutable
        // string's data() gives.
        std::vector<char*> argv;

        for (auto& word : words)
            argv.push_back (word.data());

        // exec and posix_spawn find the end of argv by this null pointer.
        argv.push_back (nullptr);
        return argv;
    }

    // Retries when a signal interrupts waitpid; any other failure, such as a pid already reaped,
    // returns -1.
    int waitForExit (pid_t child)
    {
        int status = 0;

        while (::waitpid (child, &status, 0) < 0)
            if (errno != EINTR)
                return -1;

        // Shell-style status: a normal exit gives its code, a death by signal gives 128 plus the
        // signal number, so SIGKILL (9) reads as 137.
        return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    }

    /** Starts lumbra-render with standard input from /dev/null, standard
        output into outputCapture, and standard error into errorCapture or
        onto errorDescriptor when that is not negative. */
    pid_t startRender (const std::vector<std::string>& arguments, const juce::File& outputCapture,
                       const juce::File& errorCapture, int errorDescriptor)
    {
        // posix_spawn does not search PATH, so argv[0] must be the program's path.
        std::vector<std::string> words { LUMBRA_RENDER_PROGRAM };
        words.insert (words.end(), arguments.begin(), arguments.end());
        auto argv = argumentVector (words);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        // File actions run only in the child, in this order, before the program starts, so the
        // test's own descriptors stay as they were.
        posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, outputCapture.getFullPathName().toRawUTF8(),
                                          O_WRONLY | O_CREAT | O_TRUNC, 0644);

        // A caller's descriptor is duplicated onto standard error, as runRenderOnTerminal does
        // with its pseudo-terminal; errorCapture is then not used.
        if (errorDescriptor >= 0)
            posix_spawn_file_actions_adddup2 (&actions, errorDescriptor, STDERR_FILENO);
        else
            posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, errorCapture.getFullPathName().toRawUTF8(),
                                              O_WRONLY | O_CREAT | O_TRUNC, 0644);

        pid_t child = -1;
        // posix_spawn reports failure through its return value, not errno, hence strerror
        // (failure) below.
        const int failure = ::posix_spawn (&child, argv[0], &actions, nullptr, argv.data(), environ);
        // The actions are needed only during the spawn call and are released whether or not it
        // succeeded.
        posix_spawn_file_actions_destroy (&actions);

        if (failure != 0)
        {
            ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror (failure);
            return -1;
        }

        return child;
    }

    /** Starts lumbra-render as startRender() does with a file for standard
        error, after setting the child up as settings say.  The child does
        only async-signal-safe work between fork and exec. */
    pid_t startRenderWith (const std::vector<std::string>& arguments, const ChildSettings& settings,
                           const juce::File& outputCapture, const juce::File& errorCapture)
    {
        // Everything that allocates, argv and both path strings, is built before fork, because the
        // child may only make async-signal-safe calls afterwards.
        std::vector<std::string> words { LUMBRA_RENDER_PROGRAM };
        words.insert (words.end(), arguments.begin(), arguments.end());
        auto argv = argumentVector (words);
        const auto outputPath = pathOf (outputCapture);
        const auto errorPath = pathOf (errorCapture);

        const pid_t child = ::fork();

        // The parent returns at once; a failed fork returns -1, the same value callers check after
        // startRender.
        if (child != 0)
        {
            if (child < 0)
                ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror (errno);

            return child;
        }

        // From here on only the child runs, using nothing but open, dup2, setrlimit, signal, execv
        // and _exit.
        const int input = ::open ("/dev/null", O_RDONLY);
        const int output = ::open (outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int error = ::open (errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

        // Status 126 marks a child that could not set itself up and 127 one whose execv failed,
        // following the shell's usage.
        if (input < 0 || output < 0 || error < 0
            || ::dup2 (input, STDIN_FILENO) < 0 || ::dup2 (output, STDOUT_FILENO) < 0 || ::dup2 (error, STDERR_FILENO) < 0)
            ::_exit (126);

        if (settings.fileSizeLimit.has_value())
        {
            // Soft and hard limits are both set to the same byte count, so the program cannot
            // raise its own soft limit past it.
            const rlimit limit { (rlim_t) *settings.fileSizeLimit, (rlim_t) *settings.fileSizeLimit };

            if (::setrlimit (RLIMIT_FSIZE, &limit) != 0)
                ::_exit (126);
        }

        // Ignored dispositions survive execv while installed handlers are reset, so the program
        // starts with these signals ignored.
        for (const int signalNumber : settings.ignoredSignals)
            ::signal (signalNumber, SIG_IGN);

        ::execv (argv[0], argv.data());
        ::_exit (127);
    }

    /** Everything written to a terminal until its last writer closes it
        (Linux then reports EIO to the reader). */
    std::string drainTerminal (int controller)
    {
        std::string received;
        char chunk[4096];

        for (;;)
        {
            // Loops until read returns 0 or fails with anything but EINTR; the EIO reported once
            // the child closes the terminal ends the loop like end of file.
            const auto count = ::read (controller, chunk, sizeof (chunk));

            if (count > 0)
                received.append (chunk, (size_t) count);
            else if (count < 0 && errno == EINTR)
                continue;
            else
                return received;
        }
    }
} // namespace

//==============================================================================
TemporaryFolder::TemporaryFolder()  : root (makeUniqueFolder()) {}

TemporaryFolder::~TemporaryFolder()
{
    // false: symbolic links inside are removed, not followed, so their targets outside the folder
    // are left in place.
    root.deleteRecursively (false);
}

juce::File TemporaryFolder::operator/ (const juce::String& name) const
{
    return root.getChildFile (name);
}

std::map<std::string, std::string> TemporaryFolder::snapshot() const
{
    // A std::map keeps entries sorted by relative path, so two snapshots compare equal whatever
    // order the directory was walked in.
    std::map<std::string, std::string> entries;

    // Hidden entries count: a temporary file left behind would be one.
    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories))
    {
        const auto& file = entry.getFile();
        // Names are relative to root with subfolders included, e.g. "sub/out.wav".
        const auto name = file.getRelativePathFrom (root).toStdString();

        // lstat rather than stat, so a link is classified as a link and not as whatever it points
        // to.
        struct stat status {};
        ::lstat (file.getFullPathName().toRawUTF8(), &status);

        if (S_ISLNK (status.st_mode))
            entries[name] = "-> " + file.getNativeLinkedTarget().toStdString();
        else if (S_ISDIR (status.st_mode))
            entries[name] = "<folder>";
        else if (S_ISREG (status.st_mode))
            entries[name] = readWholeFile (file);
        else
            entries[name] = "<other>";   // reading a pipe would wait for a writer
    }

    return entries;
}

//==============================================================================
void writeAudioFile (const juce::File& file, Container container, int bitsPerSample,
                     const juce::AudioBuffer<float>& samples, double sampleRate)
{
    // A FileOutputStream on an existing file writes after its end, so the old file is removed
    // first to start from zero bytes.
    file.deleteFile();
    auto format = formatFor (container);
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    ASSERT_TRUE (stream->openedOk()) << file.getFullPathName();

    // On success the writer owns the stream and deletes it; on failure it does not, so the
    // unique_ptr gives up the stream only after the null check.
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), sampleRate,
                                                                              (unsigned int) samples.getNumChannels(),
                                                                              bitsPerSample, {}, 0));
    ASSERT_NE (writer, nullptr) << format->getFormatName() << ", " << bitsPerSample << " bits";
    stream.release();

    // The writer finishes the file when it is destroyed at the end of scope, so the file is
    // complete only after this function returns.
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples()));
}

AudioFileContents readAudioFile (const juce::File& file)
{
    juce::AudioFormatManager formats;
    // true makes WAV the manager's default format.
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    formats.registerFormat (new juce::FlacAudioFormat(), false);

    // By content, as lumbra-render reads: the inputs here have any extension.
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::make_unique<juce::FileInputStream> (file)));
    AudioFileContents contents;

    // An unreadable file marks the test failed and returns empty contents with sampleRate 0.
    if (reader == nullptr)
    {
        ADD_FAILURE() << "cannot read " << file.getFullPathName();
        return contents;
    }

    contents.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    // Reads the whole length from the reader's sample 0 into the buffer sized above.
    reader->read (&contents.samples, 0, (int) reader->lengthInSamples, 0, true, true);
    contents.sampleRate = reader->sampleRate;
    contents.bitsPerSample = (int) reader->bitsPerSample;
    contents.isFloat = reader->usesFloatingPointData;
    contents.formatName = reader->getFormatName();
    return contents;
}

juce::AudioBuffer<float> makeTestSignal (int numChannels, int numSamples, juce::int64 seed)
{
    // Each channel resets its envelope to burstLevel every burstSpacing samples and scales it by
    // burstDecayPerSample after each sample. It therefore halves about every 138 samples and has
    // fallen to roughly 2e-10 (0.1 × 0.995^4000) when the next burst starts.
    constexpr int burstSpacing = 4000;
    constexpr float burstLevel = 0.1f;
    constexpr float burstDecayPerSample = 0.995f;

    // One generator seeded once serves all channels in turn, so the same seed gives the same
    // buffer while the channels hold different noise.
    juce::Random random (seed);
    juce::AudioBuffer<float> signal (numChannels, numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        float envelope = 0.0f;

        for (int i = 0; i < numSamples; ++i)
        {
            if (i % burstSpacing == 0)
                envelope = burstLevel;

            // nextFloat lies in [0, 1), so the noise before scaling lies in [-1, 1).
            signal.setSample (channel, i, (random.nextFloat() * 2.0f - 1.0f) * envelope);
            envelope *= burstDecayPerSample;
        }
    }

    return signal;
}

juce::AudioBuffer<float> renderDirectly (YimCore& processor, const juce::AudioBuffer<float>& input,
                                         double sampleRate, int tailLength)
{
    const int inputLength = input.getNumSamples();
    // The buffer is cleared so that its last tailLength samples stay silent after the input is
    // copied in.
    juce::AudioBuffer<float> buffer (2, inputLength + tailLength);
    buffer.clear();

    for (int channel = 0; channel < 2; ++channel)
        buffer.copyFrom (channel, 0, input, juce::jmin (channel, input.getNumChannels() - 1), 0, inputLength);

    // Prepared with the whole buffer's length as block size, so the single processBlock below
    // stays within the size the processor was given.
    processor.setRateAndBufferSizeDetails (sampleRate, buffer.getNumSamples());
    processor.prepareToPlay (sampleRate, buffer.getNumSamples());

    // A running processor: built for the rate, its dry level settled.
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> noSamples (2, 0);
    // An empty block runs processBlock once at the prepared rate before the real render; the next
    // line then copies dryLevel into the smoother's current value.
    processor.processBlock (noSamples, midi);
    processor.engine->drySmoother.value = processor.engine->dryLevel.load();

    processor.processBlock (buffer, midi);
    return buffer;
}

::testing::AssertionResult samplesMatch (const juce::AudioBuffer<float>& actual,
                                         const juce::AudioBuffer<float>& expected,
                                         float tolerance)
{
    // Shapes must match before any sample is compared, and both channel count and length appear in
    // the failure.
    if (actual.getNumChannels() != expected.getNumChannels() || actual.getNumSamples() != expected.getNumSamples())
        return ::testing::AssertionFailure() << actual.getNumChannels() << " x " << actual.getNumSamples()
                                             << " samples, expected " << expected.getNumChannels() << " x "
                                             << expected.getNumSamples();

    for (int channel = 0; channel < actual.getNumChannels(); ++channel)
    {
        for (int i = 0; i < actual.getNumSamples(); ++i)
        {
            const float a = actual.getSample (channel, i);
            const float e = expected.getSample (channel, i);
            // Tolerance 0 compares bit patterns, so a NaN matches the identical NaN while -0.0 and
            // 0.0 differ; with a tolerance any NaN fails, since the comparison is false.
            const bool matches = tolerance == 0.0f ? std::memcmp (&a, &e, sizeof (float)) == 0
                                                   : std::abs (a - e) <= tolerance;

            // Samples are checked channel by channel, so only the first difference in that order
            // is reported.
            if (! matches)
                return ::testing::AssertionFailure() << "channel " << channel << ", sample " << i << ": "
                                                     << a << ", expected " << e << " (tolerance " << tolerance << ")";
        }
    }

    return ::testing::AssertionSuccess();
}

//==============================================================================
RunResult runRender (const std::vector<std::string>& arguments)
{
    // The captures folder lives only for this call, and both files are read into the result before
    // it is removed.
    TemporaryFolder captures;
    const auto outputCapture = captures / "stdout";
    const auto errorCapture = captures / "stderr";

    RunResult result;
    const pid_t child = startRender (arguments, outputCapture, errorCapture, -1);

    // A failed start leaves exitStatus -1 and both strings empty.
    if (child < 0)
        return result;

    // Waiting comes first because the capture files are complete only once the child has exited.
    result.exitStatus = waitForExit (child);
    result.standardOutput = readWholeFile (outputCapture);
    result.standardError = readWholeFile (errorCapture);
    return result;
}

RunResult runRenderOnTerminal (const std::vector<std::string>& arguments)
{
    RunResult result;
    // O_NOCTTY keeps the pseudo-terminal from becoming the test's controlling terminal; grantpt
    // and unlockpt must succeed before the other side can be opened.
    const int controller = ::posix_openpt (O_RDWR | O_NOCTTY);

    if (controller < 0 || ::grantpt (controller) != 0 || ::unlockpt (controller) != 0)
    {
        ADD_FAILURE() << "no pseudo-terminal: " << std::strerror (errno);
        return result;
    }

    char terminalName[128] {};
    ::ptsname_r (controller, terminalName, sizeof (terminalName));
    const int terminal = ::open (terminalName, O_RDWR | O_NOCTTY);

    TemporaryFolder captures;
    const auto outputCapture = captures / "stdout";
    // The terminal descriptor becomes the child's standard error, so no error capture file is
    // given.
    const pid_t child = startRender (arguments, outputCapture, {}, terminal);

    // Only the child holds the terminal open now, so reading ends when it does.
    ::close (terminal);

    if (child >= 0)
    {
        // Draining comes before waiting: a child writing more than the terminal buffers blocks
        // until it is read, so waiting first could leave both sides waiting on each other.
        result.standardError = drainTerminal (controller);
        result.exitStatus = waitForExit (child);
        result.standardOutput = readWholeFile (outputCapture);
    }

    ::close (controller);
    return result;
}

//==============================================================================
RenderProcess::RenderProcess (const std::vector<std::string>& arguments, const ChildSettings& settings)
    : pid (startRenderWith (arguments, settings, captures / "stdout", captures / "stderr"))
{
}

// A child never waited for is killed and reaped, so no process outlives the test and no zombie is
// left.
RenderProcess::~RenderProcess()
{
    if (! waited && pid > 0)
    {
        ::kill (pid, SIGKILL);
        waitForExit (pid);
    }
}

// pid is -1 after a failed fork; the check keeps kill (-1, ...) from signalling every process the
// test may reach.
bool RenderProcess::signal (int signalNumber) const
{
    return pid > 0 && ::kill (pid, signalNumber) == 0;
}

RunResult RenderProcess::wait()
{
    RunResult result;

    // Only the first call waits; any later call, or one after a failed start, returns a default
    // result with exitStatus -1.
    if (pid <= 0 || waited)
        return result;

    waited = true;
    result.exitStatus = waitForExit (pid);
    result.standardOutput = readWholeFile (captures / "stdout");
    result.standardError = readWholeFile (captures / "stderr");
    return result;
}

RunResult runRender (const std::vector<std::string>& arguments, const ChildSettings& settings)
{
    // The temporary's destructor runs after wait() has set waited, so it neither kills nor waits
    // again.
    return RenderProcess (arguments, settings).wait();
}

} // namespace lumbra::render::test
