// lumbra-standalone as a user runs it: it starts, shows its window, and on
// Ctrl+C or SIGTERM quits cleanly, keeping the processor's state in
// ~/.config/YIM-Lumbra.settings for the next run.

#include <YimCore.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace lumbra
{
namespace
{

class StandaloneAppTest  : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X display: the application needs one";

        home = juce::File::createTempFile ("home");
        ASSERT_TRUE (home.createDirectory());
    }

    void TearDown() override
    {
        home.deleteRecursively();
    }

    juce::File settingsFile() const
    {
        return home.getChildFile (".config/YIM-Lumbra.settings");
    }

    /** Runs the program for a moment with the scratch home folder, sends it
        the signal and returns its exit status. */
    int runAndSignal (int signalNumber) const
    {
        const auto homeVariable = ("HOME=" + home.getFullPathName()).toStdString();
        std::vector<char*> environment { const_cast<char*> (homeVariable.c_str()) };

        for (auto** variable = environ; *variable != nullptr; ++variable)
            if (std::strncmp (*variable, "HOME=", 5) != 0)
                environment.push_back (*variable);

        environment.push_back (nullptr);

        char program[] = LUMBRA_STANDALONE_PROGRAM;
        char* arguments[] = { program, nullptr };
        pid_t pid = 0;

        if (posix_spawn (&pid, program, nullptr, nullptr, arguments, environment.data()) != 0)
            return -1;

        // Long enough for the window to come up even on a busy machine; a
        // signal that comes earlier is kept and acted on all the same.
        juce::Thread::sleep (3000);
        kill (pid, signalNumber);

        int status = 0;
        waitpid (pid, &status, 0);
        return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    }

    /** The processor state the program kept, or an empty block. */
    juce::MemoryBlock storedState() const
    {
        juce::MemoryBlock state;

        if (auto settings = juce::parseXML (settingsFile()))
            for (auto* value : settings->getChildWithTagNameIterator ("VALUE"))
                if (value->getStringAttribute ("name") == "filterState")
                    state.fromBase64Encoding (value->getStringAttribute ("val"));

        return state;
    }

    void storeState (const juce::MemoryBlock& state) const
    {
        juce::XmlElement settings ("PROPERTIES");
        auto* value = settings.createNewChildElement ("VALUE");
        value->setAttribute ("name", "filterState");
        value->setAttribute ("val", state.toBase64Encoding());
        ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (settings.writeTo (settingsFile()));
    }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::File home;
};

TEST_F (StandaloneAppTest, QuitsCleanlyOnASignalAndKeepsTheState)
{
    for (const auto signalNumber : { SIGTERM, SIGINT })
    {
        SCOPED_TRACE (signalNumber == SIGTERM ? "SIGTERM" : "SIGINT");
        settingsFile().deleteFile();

        EXPECT_EQ (runAndSignal (signalNumber), 0);

        // A fresh processor's state: what the program ran.
        YimCore fresh;
        juce::MemoryBlock expected;
        fresh.getStateInformation (expected);
        EXPECT_EQ (storedState(), expected);
    }
}

TEST_F (StandaloneAppTest, StartsWithTheStateOfTheLastRun)
{
    YimCore processor;
    processor.setCurrentProgram (3);
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    processor.setParameter (2, 0.125f);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    storeState (state);

    EXPECT_EQ (runAndSignal (SIGTERM), 0);
    EXPECT_EQ (storedState(), state);
}

} // namespace
} // namespace lumbra
