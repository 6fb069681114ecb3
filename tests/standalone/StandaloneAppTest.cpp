// lumbra-standalone as a user runs it: it starts, shows its window, and on
// Ctrl+C, SIGTERM or SIGHUP quits cleanly, keeping the processor's state in
// ~/.config/YIM-Lumbra.settings for the next run.  A settings file it cannot
// read is set aside rather than lost; JACK's complaints stay off the
// terminal; and without a display it says so instead of crashing.

#include "StandaloneTestSupport.h"

#include <YimCore.h>

#include <gtest/gtest.h>

#include <csignal>

namespace lumbra
{
namespace
{

using test::ProgramRun;
using test::RunSettings;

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

    /** Runs the program for a moment with the scratch home folder, then
        sends it the signal. */
    ProgramRun runAndSignal (int signalNumber, std::vector<int> ignoredSignals = {}) const
    {
        RunSettings settings;
        settings.environment["HOME"] = home.getFullPathName().toStdString();
        settings.ignoredSignals = std::move (ignoredSignals);
        settings.signalAfterMilliseconds = 3000;
        settings.signalToSend = signalNumber;
        return test::runProgram (LUMBRA_STANDALONE_PROGRAM, {}, settings);
    }

    /** The processor state the program kept, or an empty block. */
    juce::MemoryBlock storedState() const
    {
        return test::storedProcessorState (settingsFile());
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

    static juce::MemoryBlock freshState()
    {
        YimCore fresh;
        juce::MemoryBlock state;
        fresh.getStateInformation (state);
        return state;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::File home;
};

TEST_F (StandaloneAppTest, QuitsCleanlyOnASignalAndKeepsTheState)
{
    const std::pair<int, const char*> signals[] = { { SIGTERM, "SIGTERM" }, { SIGINT, "SIGINT" }, { SIGHUP, "SIGHUP" } };

    for (const auto& [signalNumber, name] : signals)
    {
        SCOPED_TRACE (name);
        settingsFile().deleteFile();

        EXPECT_EQ (runAndSignal (signalNumber).exitStatus, 0);

        // A fresh processor's state: what the program ran.
        EXPECT_EQ (storedState(), freshState());
    }
}

TEST_F (StandaloneAppTest, LeavesAHangupIgnoredWhenItsCallerIgnoresIt)
{
    // As under nohup: the hangup does not end it, a later SIGTERM does.
    RunSettings settings;
    settings.environment["HOME"] = home.getFullPathName().toStdString();
    settings.ignoredSignals = { SIGHUP };

    const auto run = test::runProgram ("/bin/sh", { "-c", "\"$0\" & sleep 3; kill -HUP $!; sleep 1; "
                                                          "kill -0 $! || exit 99; kill -TERM $!; wait $!",
                                                    LUMBRA_STANDALONE_PROGRAM }, settings);
    EXPECT_EQ (run.exitStatus, 0) << "99: SIGHUP ended it; " << run.standardError;
    EXPECT_EQ (storedState(), freshState());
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

    EXPECT_EQ (runAndSignal (SIGTERM).exitStatus, 0);
    EXPECT_EQ (storedState(), state);
}

TEST_F (StandaloneAppTest, SetsAnUnreadableSettingsFileAsideAndSaysSo)
{
    struct Case
    {
        const char* name;
        bool earlierBadCopy;
        const char* expectedCopyName;
    };

    const Case cases[] = {
        { "first time", false, "YIM-Lumbra.settings.bad" },
        { "a .bad copy from before", true, "YIM-Lumbra.settings.2.bad" },
    };

    const juce::String damaged = "<PROPERTIES><VALUE name=\"filterState\" val=\"cut off here";

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto folder = settingsFile().getParentDirectory();
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (settingsFile().replaceWithText (damaged));

        if (c.earlierBadCopy)
        {
            ASSERT_TRUE (folder.getChildFile ("YIM-Lumbra.settings.bad").replaceWithText ("older"));
        }

        const auto run = runAndSignal (SIGTERM);
        EXPECT_EQ (run.exitStatus, 0);

        const auto copy = folder.getChildFile (c.expectedCopyName);
        EXPECT_EQ (copy.loadFileAsString(), damaged);
        EXPECT_NE (run.standardError.find ("cannot read the settings in " + settingsFile().getFullPathName().toStdString()
                                           + "; moved it to " + copy.getFullPathName().toStdString()),
                   std::string::npos) << run.standardError;

        // The run itself saved as usual, into a new file.
        EXPECT_EQ (storedState(), freshState());
    }
}

TEST_F (StandaloneAppTest, KeepsJackMessagesOffTheTerminalUnlessJackWasChosen)
{
    // No JACK server runs here; JUCE still tries JACK while it lists the
    // devices, and the JACK library would print why it failed.
    const auto run = runAndSignal (SIGTERM);
    EXPECT_EQ (run.exitStatus, 0);
    EXPECT_EQ (juce::String (run.standardError).containsIgnoreCase ("jack"), false) << run.standardError;
}

//==============================================================================
TEST (StandaloneCommandLine, AnswersWithoutAWindowAndExplainsAMissingDisplay)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> arguments;
        std::optional<std::string> display;   // none: DISPLAY unset
        int exitStatus;
        std::string outputStart;
        std::string errorStart;
    };

    const Case cases[] = {
        { "--help", { "--help" }, std::nullopt, 0, "Usage: lumbra-standalone", "" },
        { "-h", { "-h" }, std::nullopt, 0, "Usage: lumbra-standalone", "" },
        { "--version", { "--version" }, std::nullopt, 0, "lumbra-standalone " LUMBRA_VERSION "\n", "" },
        { "no DISPLAY", {}, std::nullopt, 1, "", "lumbra-standalone: cannot open the display: DISPLAY is not set" },
        { "no X server", {}, ":4093", 1, "", "lumbra-standalone: cannot open the display :4093: no X server answers there" },
        { "unknown argument", { "--loud" }, std::nullopt, 2, "", "lumbra-standalone: unknown argument --loud" },
    };

    const auto home = juce::File::createTempFile ("home");
    ASSERT_TRUE (home.createDirectory());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RunSettings settings;
        settings.environment["HOME"] = home.getFullPathName().toStdString();
        settings.environment["DISPLAY"] = c.display;

        const auto run = test::runProgram (LUMBRA_STANDALONE_PROGRAM, c.arguments, settings);
        EXPECT_EQ (run.exitStatus, c.exitStatus) << run.standardError;
        EXPECT_EQ (run.standardOutput.rfind (c.outputStart, 0), 0u) << run.standardOutput;

        if (c.errorStart.empty())
        {
            EXPECT_EQ (run.standardError, "");
        }
        else
        {
            EXPECT_EQ (run.standardError.rfind (c.errorStart, 0), 0u) << run.standardError;
            EXPECT_EQ (run.standardError.find ('\n'), run.standardError.size() - 1) << "not one line: " << run.standardError;
        }
    }

    // Nothing was started that would have kept settings.
    EXPECT_FALSE (home.getChildFile (".config").exists());
    home.deleteRecursively();
}

} // namespace
} // namespace lumbra
