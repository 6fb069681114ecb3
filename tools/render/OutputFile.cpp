#include "OutputFile.h"

#include "RenderError.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumbra::render
{

namespace
{
    juce::String systemError (int error)
    {
        return std::strerror (error);
    }

    /** Removes the temporary file when a signal ends the program, so that
        an interrupted render leaves nothing behind.  Only one output is
        written at a time; the handler touches nothing but the path copied
        here beforehand and async-signal-safe calls. */
    class SignalCleanup
    {
    public:
        static void arm (const juce::File& file)
        {
            const auto path = file.getFullPathName().toStdString();

            if (path.size() >= sizeof (pathToRemove))
                return;   // the temporary name is beside the output, far below PATH_MAX

            std::memcpy (pathToRemove, path.c_str(), path.size() + 1);
            armed = 1;

            for (const int signal : handledSignals)
                previous[index (signal)] = std::signal (signal, handleSignal);
        }

        static void disarm()
        {
            if (armed == 0)
                return;

            armed = 0;

            for (const int signal : handledSignals)
                std::signal (signal, previous[index (signal)]);
        }

    private:
        static constexpr int handledSignals[] = { SIGINT, SIGTERM, SIGHUP };

        static constexpr size_t index (int signal)
        {
            return signal == SIGINT ? 0 : signal == SIGTERM ? 1 : 2;
        }

        static void handleSignal (int signal)
        {
            if (armed != 0)
                ::unlink (pathToRemove);

            // Die of the signal as if it had not been caught, so that the
            // shell sees why the program ended.
            std::signal (signal, SIG_DFL);
            std::raise (signal);
        }

        static inline char pathToRemove[PATH_MAX] {};
        static inline volatile std::sig_atomic_t armed = 0;
        static inline void (*previous[3]) (int) {};
    };

    /** An output stream that writes through to one it does not own. */
    class BorrowedOutputStream  : public juce::OutputStream
    {
    public:
        explicit BorrowedOutputStream (juce::OutputStream& target)  : destination (target) {}

        void flush() override                                { destination.flush(); }
        bool setPosition (juce::int64 position) override     { return destination.setPosition (position); }
        juce::int64 getPosition() override                   { return destination.getPosition(); }
        bool write (const void* data, size_t size) override  { return destination.write (data, size); }

    private:
        juce::OutputStream& destination;
    };

    /** The file a destination name leads to: a link is followed to what it
        points at, so that it is that file the output replaces. */
    juce::File resolveLinks (const juce::File& file)
    {
        char resolved[PATH_MAX];

        if (file.isSymbolicLink() && ::realpath (file.getFullPathName().toRawUTF8(), resolved) != nullptr)
            return juce::File (juce::CharPointer_UTF8 (resolved));

        return file;
    }

    bool existsAsOtherThanRegularFile (const juce::File& file)
    {
        struct stat status {};
        return ::stat (file.getFullPathName().toRawUTF8(), &status) == 0 && ! S_ISREG (status.st_mode);
    }

    mode_t currentUmask()
    {
        const mode_t mask = ::umask (0);
        ::umask (mask);
        return mask;
    }

    /** Makes a new, empty file beside destination with a name no other file
        has, readable and writable as a new file normally is (mkstemp alone
        would leave it private to its owner). */
    juce::File createTemporaryBeside (const juce::File& destination)
    {
        // Not named after the destination: that name may already be as
        // long as a file name can be.
        auto pattern = destination.getSiblingFile (".lumbra-render-XXXXXX").getFullPathName().toStdString();

        const int descriptor = ::mkstemp (pattern.data());

        if (descriptor < 0)
            throw RenderFailure ("cannot write " + destination.getFullPathName() + ": " + systemError (errno));

        ::fchmod (descriptor, 0666 & ~currentUmask());
        ::close (descriptor);
        return juce::File (pattern);
    }

    /** Forces the file's data to disk, so that a crash right after the
        rename cannot leave an empty file under the output's name. */
    bool syncToDisk (const juce::File& file)
    {
        const int descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);

        if (descriptor < 0)
            return false;

        const bool synced = ::fsync (descriptor) == 0;
        ::close (descriptor);
        return synced;
    }
} // namespace

OutputFile::OutputFile (const juce::File& destinationToWrite)
    : requestedDestination (destinationToWrite),
      destination (resolveLinks (destinationToWrite))
{
    if (destination.isDirectory())
        throw RenderFailure (describeError ("it is a directory"));

    // The rename would put a file in place of a device or a pipe that
    // happens to have an audio file's name; run as root, that would even
    // replace /dev entries.
    if (existsAsOtherThanRegularFile (destination))
        throw RenderFailure (describeError ("it exists and is not a regular file"));

    temporary = createTemporaryBeside (destination);
    SignalCleanup::arm (temporary);

    stream = std::make_unique<juce::FileOutputStream> (temporary);

    if (stream->failedToOpen())
    {
        // No destructor runs for an object whose constructor throws.
        const auto error = stream->getStatus().getErrorMessage();
        removeTemporaryFile();
        throw RenderFailure (describeError (error));
    }
}

OutputFile::~OutputFile()
{
    if (! committed)
        removeTemporaryFile();
}

std::unique_ptr<juce::OutputStream> OutputFile::createStream()
{
    return std::make_unique<BorrowedOutputStream> (*stream);
}

void OutputFile::commit()
{
    stream->flush();
    const auto status = stream->getStatus();
    stream.reset();

    if (! status.wasOk())
        throw RenderFailure (describeError (status.getErrorMessage()));

    if (! syncToDisk (temporary))
        throw RenderFailure (describeError (systemError (errno)));

    if (::rename (temporary.getFullPathName().toRawUTF8(), destination.getFullPathName().toRawUTF8()) != 0)
        throw RenderFailure (describeError (systemError (errno)));

    committed = true;
    SignalCleanup::disarm();
}

void OutputFile::removeTemporaryFile()
{
    stream.reset();
    SignalCleanup::disarm();
    ::unlink (temporary.getFullPathName().toRawUTF8());
}

juce::String OutputFile::describeWriteFailure() const
{
    if (stream != nullptr && stream->getStatus().failed())
        return describeError (stream->getStatus().getErrorMessage());

    return describeError ("the encoder refused the audio");
}

juce::String OutputFile::describeError (const juce::String& what) const
{
    return "cannot write " + requestedDestination.getFullPathName() + ": " + what;
}

bool refersToSameFile (const juce::File& a, const juce::File& b)
{
    struct stat first {}, second {};

    return ::stat (a.getFullPathName().toRawUTF8(), &first) == 0
        && ::stat (b.getFullPathName().toRawUTF8(), &second) == 0
        && first.st_dev == second.st_dev
        && first.st_ino == second.st_ino;
}

} // namespace lumbra::render
