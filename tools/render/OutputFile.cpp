#include "OutputFile.h"

#include "RenderError.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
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
        here beforehand and async-signal-safe calls.

        A signal the caller set to be ignored is left ignored: nohup ignores
        SIGHUP so that a render survives the terminal that started it. */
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

            for (size_t i = 0; i < numSignals; ++i)
                handled[i] = catchUnlessIgnored (handledSignals[i], previous[i]);
        }

        static void disarm()
        {
            if (armed == 0)
                return;

            armed = 0;

            for (size_t i = 0; i < numSignals; ++i)
                if (handled[i])
                    ::sigaction (handledSignals[i], &previous[i], nullptr);
        }

    private:
        static constexpr int handledSignals[] = { SIGINT, SIGTERM, SIGHUP };
        static constexpr size_t numSignals = std::size (handledSignals);

        /** Installs the handler for signal unless it is ignored; true when
            it did, with the disposition it replaced in replaced. */
        static bool catchUnlessIgnored (int signal, struct sigaction& replaced)
        {
            struct sigaction current {};

            if (::sigaction (signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
                return false;

            struct sigaction action {};
            action.sa_handler = handleSignal;
            sigemptyset (&action.sa_mask);
            return ::sigaction (signal, &action, &replaced) == 0;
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
        static inline bool handled[numSignals] {};
        static inline struct sigaction previous[numSignals] {};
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

    /** The folder part of an absolute path ("/" for a file at the root). */
    std::string folderOf (const std::string& path)
    {
        const auto slash = path.rfind ('/');
        return slash == 0 || slash == std::string::npos ? std::string ("/") : path.substr (0, slash);
    }

    /** The name a destination leads to through any chain of symbolic
        links, as the kernel would follow them, including a last link whose
        target does not exist yet: that target is what gets written.
        Throws RenderFailure (with describe's wording) for a loop or a link
        that cannot be read. */
    template <typename Describe>
    juce::File followLinks (const juce::File& file, Describe&& describe)
    {
        constexpr int mostLinksFollowed = 40;   // the kernel's own limit for one path
        auto path = file.getFullPathName().toStdString();

        for (int followed = 0;; ++followed)
        {
            struct stat status {};

            if (::lstat (path.c_str(), &status) != 0 || ! S_ISLNK (status.st_mode))
                return juce::File (juce::CharPointer_UTF8 (path.c_str()));

            if (followed == mostLinksFollowed)
                throw RenderFailure (describe (systemError (ELOOP)));

            std::string target (PATH_MAX, '\0');
            const auto length = ::readlink (path.c_str(), target.data(), target.size());

            if (length < 0)
                throw RenderFailure (describe (systemError (errno)));

            target.resize ((size_t) length);
            path = target.rfind ("/", 0) == 0 ? target : folderOf (path) + "/" + target;
        }
    }

    mode_t currentUmask()
    {
        const mode_t mask = ::umask (0);
        ::umask (mask);
        return mask;
    }

    /** Gives the new file what the one it replaces had: owner and group
        where the system lets us (as root, or a group we are in), and the
        permissions.  A new destination gets what a new file normally has
        (mkstemp alone would leave it private to its owner). */
    void takeOverProperties (int descriptor, const struct stat* replaced)
    {
        if (replaced == nullptr)
        {
            ::fchmod (descriptor, 0666 & ~currentUmask());
            return;
        }

        // Before the mode: a change of owner may clear mode bits.  Failing
        // to change it only leaves the file ours, as a new one would be.
        [[maybe_unused]] const int ownerChanged = ::fchown (descriptor, replaced->st_uid, replaced->st_gid);
        ::fchmod (descriptor, replaced->st_mode & 0777);
    }
} // namespace

OutputFile::OutputFile (const juce::File& destinationToWrite)
    : requestedDestination (destinationToWrite),
      destination (followLinks (destinationToWrite, [this] (const juce::String& what) { return describeError (what); }))
{
    const auto path = destination.getFullPathName().toStdString();
    struct stat existing {};
    const bool exists = ::stat (path.c_str(), &existing) == 0;

    if (exists)
    {
        if (S_ISDIR (existing.st_mode))
            throw RenderFailure (describeError ("it is a directory"));

        // The rename would put a file in place of a device or a pipe that
        // happens to have an audio file's name; run as root, that would even
        // replace /dev entries.
        if (! S_ISREG (existing.st_mode))
            throw RenderFailure (describeError ("it exists and is not a regular file"));

        // Checked even for root, as rm asks before removing such a file:
        // taking the write permission away is how a file is protected.
        if ((existing.st_mode & 0222) == 0)
            throw RenderFailure (describeError ("it is read-only"));

        if (::access (path.c_str(), W_OK) != 0)
            throw RenderFailure (describeError (systemError (errno)));

        // A renamed-in file would take only this name; the other names
        // would go on showing the old audio.
        if (existing.st_nlink > 1)
            throw RenderFailure (describeError ("it has other hard links, which would keep the old audio; "
                                                "remove it first or choose another name"));
    }

    // Not named after the destination: that name may already be as long
    // as a file name can be.
    auto pattern = destination.getSiblingFile (".lumbra-render-XXXXXX").getFullPathName().toStdString();
    const int descriptor = ::mkstemp (pattern.data());

    if (descriptor < 0)
        throw RenderFailure (describeError (systemError (errno)));

    temporary = juce::File (juce::CharPointer_UTF8 (pattern.c_str()));
    takeOverProperties (descriptor, exists ? &existing : nullptr);
    SignalCleanup::arm (temporary);
    stream = std::make_unique<DescriptorOutputStream> (descriptor);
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
    if (! stream->finish())
        throw RenderFailure (describeError (stream->describeFailure()));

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
    if (stream != nullptr && stream->failed())
        return describeError (stream->describeFailure());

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
