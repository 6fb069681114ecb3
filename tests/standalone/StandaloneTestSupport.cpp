#include "StandaloneTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace lumbra::test
{

namespace
{
    /** The test's environment with settings' changes made. */
    std::vector<std::string> environmentFor (const RunSettings& settings)
    {
        std::vector<std::string> variables;

        for (auto** variable = environ; *variable != nullptr; ++variable)
        {
            const std::string entry (*variable);
            const auto name = entry.substr (0, entry.find ('='));

            if (settings.environment.count (name) == 0)
                variables.push_back (entry);
        }

        for (const auto& [name, value] : settings.environment)
            if (value.has_value())
                variables.push_back (name + "=" + *value);

        return variables;
    }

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

ProgramRun runProgram (const std::string& program, const std::vector<std::string>& arguments, const RunSettings& settings)
{
    const auto captures = juce::File::createTempFile ("captures");
    captures.createDirectory();
    const auto outputFile = captures.getChildFile ("stdout");
    const auto errorFile = captures.getChildFile ("stderr");

    std::vector<std::string> words { program };
    words.insert (words.end(), arguments.begin(), arguments.end());
    auto argv = pointersTo (words);
    auto variables = environmentFor (settings);
    auto envp = pointersTo (variables);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, outputFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, errorFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    // Ignored dispositions carry over exec; the rest start as defaults.
    sigset_t ignored, defaults;
    sigemptyset (&ignored);
    sigfillset (&defaults);

    for (const int signalNumber : settings.ignoredSignals)
    {
        sigaddset (&ignored, signalNumber);
        sigdelset (&defaults, signalNumber);
    }

    sigdelset (&defaults, SIGKILL);
    sigdelset (&defaults, SIGSTOP);

    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    posix_spawnattr_setsigdefault (&attributes, &defaults);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGDEF);

    // posix_spawn cannot ignore a signal in the child, so the test does
    // for the moment of the start, and only on this thread's behalf.
    std::vector<struct sigaction> previous (settings.ignoredSignals.size());

    for (size_t i = 0; i < settings.ignoredSignals.size(); ++i)
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset (&ignore.sa_mask);
        ::sigaction (settings.ignoredSignals[i], &ignore, &previous[i]);
    }

    pid_t pid = -1;
    const int failure = ::posix_spawn (&pid, argv[0], &actions, &attributes, argv.data(), envp.data());

    for (size_t i = 0; i < settings.ignoredSignals.size(); ++i)
        ::sigaction (settings.ignoredSignals[i], &previous[i], nullptr);

    posix_spawnattr_destroy (&attributes);
    posix_spawn_file_actions_destroy (&actions);

    ProgramRun run;

    if (failure != 0)
    {
        ADD_FAILURE() << "cannot start " << program << ": " << std::strerror (failure);
        captures.deleteRecursively();
        return run;
    }

    if (settings.signalAfterMilliseconds > 0)
    {
        // Long enough for the window to come up even on a busy machine; a
        // signal that comes earlier is kept and acted on all the same.
        juce::Thread::sleep (settings.signalAfterMilliseconds);
        ::kill (pid, settings.signalToSend);
    }

    int status = 0;

    while (::waitpid (pid, &status, 0) < 0 && errno == EINTR) {}

    run.exitStatus = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    run.standardOutput = readWholeFile (outputFile);
    run.standardError = readWholeFile (errorFile);
    captures.deleteRecursively();
    return run;
}

} // namespace lumbra::test
