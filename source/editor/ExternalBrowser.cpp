#include "ExternalBrowser.h"

#include <cerrno>
#include <csignal>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace lumbra
{

namespace
{
    constexpr const char* opener = "xdg-open";

    bool isExecutableFile (const std::string& path)
    {
        struct stat status {};
        return ::stat (path.c_str(), &status) == 0 && S_ISREG (status.st_mode)
            && ::access (path.c_str(), X_OK) == 0;
    }

    /** The system's own search path, for a process started without PATH. */
    std::string defaultSearchPath()
    {
        const auto length = ::confstr (_CS_PATH, nullptr, 0);

        if (length == 0)
            return "/usr/bin:/bin";

        std::string path (length, '\0');
        ::confstr (_CS_PATH, path.data(), length);
        path.resize (length - 1);
        return path;
    }

    /** The highest descriptor number the process may hold, plus one. */
    int descriptorLimit()
    {
        struct rlimit limit {};

        if (::getrlimit (RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur > 3)
            return (int) std::min<rlim_t> (limit.rlim_cur, 1 << 20);

        return 1 << 16;
    }

    //==============================================================================
    // What runs between fork and exec.  The host may have other threads, so
    // only async-signal-safe calls are made here, on data prepared before
    // the fork, and every way out is _exit.

    void putStandardStreamsOnNull()
    {
        const int null = ::open ("/dev/null", O_RDWR);

        if (null < 0)
            ::_exit (127);

        for (int stream = 0; stream <= 2; ++stream)
            if (null != stream && ::dup2 (null, stream) < 0)
                ::_exit (127);

        if (null > 2)
            ::close (null);
    }

    void closeDescriptorsFromThree (int limit)
    {
        if (::close_range (3, ~0u, 0) == 0)
            return;

        for (int descriptor = 3; descriptor < limit; ++descriptor)
            ::close (descriptor);
    }

    void restoreDefaultSignals()
    {
        sigset_t none;
        sigemptyset (&none);
        ::sigprocmask (SIG_SETMASK, &none, nullptr);

        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        sigemptyset (&byDefault.sa_mask);

        for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber)
            ::sigaction (signalNumber, &byDefault, nullptr);   // fails harmlessly for SIGKILL, SIGSTOP and unused numbers
    }

    [[noreturn]] void runDetached (const char* path, char* const* arguments, int limit)
    {
        restoreDefaultSignals();
        putStandardStreamsOnNull();
        closeDescriptorsFromThree (limit);
        ::setsid();

        // The grandchild runs the program; the child ends at once, so the
        // program is adopted by init and the host never meets it again.
        const pid_t grandchild = ::fork();

        if (grandchild == 0)
        {
            ::execve (path, arguments, environ);
            ::_exit (127);
        }

        ::_exit (grandchild < 0 ? 127 : 0);
    }
} // namespace

//==============================================================================
std::string findProgramOnPath (const std::string& program, const std::string& searchPath)
{
    if (program.empty() || program.find ('/') != std::string::npos)
        return {};

    std::string::size_type start = 0;

    for (;;)
    {
        const auto end = searchPath.find (':', start);
        const auto folder = searchPath.substr (start, end == std::string::npos ? std::string::npos : end - start);

        if (! folder.empty() && folder.front() == '/')
        {
            const auto candidate = folder + (folder.back() == '/' ? "" : "/") + program;

            if (isExecutableFile (candidate))
                return candidate;
        }

        if (end == std::string::npos)
            return {};

        start = end + 1;
    }
}

bool openInExternalBrowser (const std::string& address)
{
    const char* const pathVariable = std::getenv ("PATH");
    const auto path = findProgramOnPath (opener, pathVariable != nullptr ? pathVariable : defaultSearchPath());

    if (path.empty())
        return false;

    std::string programName (opener), argument (address);
    std::vector<char*> arguments { programName.data(), argument.data(), nullptr };
    const int limit = descriptorLimit();

    const pid_t child = ::fork();

    if (child < 0)
        return false;

    if (child == 0)
        runDetached (path.c_str(), arguments.data(), limit);

    int status = 0;

    while (::waitpid (child, &status, 0) < 0)
        if (errno != EINTR)
            return false;

    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

} // namespace lumbra
