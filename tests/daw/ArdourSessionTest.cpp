// The plug-in in a real DAW: Ardour 7, headless (ardour7-lua with its dummy
// audio backend), driven by lumbra-in-ardour.lua.  One stereo track per
// format gets the plug-in from the build tree; the program "Air Plate" is
// loaded as a preset, "wet" is set through the host, the session is saved
// and reopened in a new process.  The tests compare what Ardour's controls
// read at each step with the processor's own values.
//
// Run through tools/daw-test.sh, which installs Ardour and builds this
// program (it is not part of the CTest suite, see the script).

#include <YimCore.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <map>

namespace lumbra::dawtest
{
namespace
{

constexpr int airPlate = 5;
constexpr float wetSetByTheHost = 0.7f;
constexpr int wetIndex = 2;
constexpr double tolerance = 1.0e-6;   // the script prints six decimals

const juce::StringArray formats { "LV2", "VST3", "VST2" };

/** lumbra-vst3.vst3, the bundle around the module. */
juce::File vst3Bundle()
{
    // <name>.vst3/Contents/<architecture>-linux/<name>.so
    return juce::File (LUMBRA_VST3_MODULE_PATH).getParentDirectory().getParentDirectory().getParentDirectory();
}

/** Control name -> value, for each phase and format. */
using Readings = std::map<juce::String, std::map<juce::String, std::map<juce::String, double>>>;

struct Run
{
    bool finished = false;
    juce::String output;
};

/** The whole session's story, told once for all tests. */
struct SessionStory
{
    Run created, reopened;
    Readings readings;
    juce::File sessionFolder;
};

juce::String controlName (int parameterIndex)
{
    YimCore processor;
    return processor.getParameterName (parameterIndex).replaceCharacter (' ', '_');
}

/** What the processor holds for each named parameter 1..9 after the change. */
std::map<juce::String, double> expectedValues (bool withWetSet)
{
    YimCore processor;
    processor.setCurrentProgram (airPlate);

    if (withWetSet)
        processor.setParameter (wetIndex, wetSetByTheHost);

    std::map<juce::String, double> values;

    for (int p = 1; p < YimCore::numParameters; ++p)
        values[controlName (p)] = processor.getParameter (p);

    return values;
}

Run runTool (const juce::StringArray& arguments, int timeoutMs)
{
    Run run;
    juce::ChildProcess process;

    if (! process.start (arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;

    // Read while it runs, so that a full pipe cannot stall it.
    juce::MemoryOutputStream output;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    char buffer[4096];

    while (juce::Time::getMillisecondCounter() < deadline)
    {
        const auto bytes = process.readProcessOutput (buffer, sizeof (buffer));

        if (bytes > 0)
            output.write (buffer, (size_t) bytes);
        else if (! process.isRunning())
            break;
        else
            juce::Thread::sleep (20);
    }

    run.finished = ! process.isRunning();

    if (! run.finished)
        process.kill();

    run.output = output.toString();
    return run;
}

/** Ardour's plug-in scanners write the cache that headless Ardour reads. */
void scan (const juce::File& home, const char* scanner, const juce::File& module)
{
    const auto run = runTool ({ "env", "HOME=" + home.getFullPathName(), "LD_LIBRARY_PATH=/usr/lib/ardour7",
                                juce::String ("/usr/lib/ardour7/") + scanner, "-f", "-q", module.getFullPathName() },
                              120000);
    ASSERT_TRUE (run.finished) << scanner << ":\n" << run.output;
}

Run runArdour (const juce::File& home, const juce::StringArray& scriptArguments)
{
    juce::StringArray arguments {
        "env", "-u", "DISPLAY",
        "HOME=" + home.getFullPathName(),
        "LUMBRA_VST3_PATH=" + vst3Bundle().getParentDirectory().getFullPathName(),
        "LUMBRA_VST2_PATH=" + juce::File (LUMBRA_VST2_MODULE_PATH).getParentDirectory().getFullPathName(),
        "LV2_PATH=" + juce::File (LUMBRA_LV2_BUNDLE_PATH).getParentDirectory().getFullPathName(),
        "ardour7-lua", LUMBRA_DAW_SCRIPT_PATH
    };
    arguments.addArray (scriptArguments);
    return runTool (arguments, 180000);
}

void parseReadings (const juce::String& output, Readings& readings)
{
    for (const auto& line : juce::StringArray::fromLines (output))
    {
        const auto fields = juce::StringArray::fromTokens (line, " ", "");

        if (fields.size() == 5 && fields[0] == "READ")
            readings[fields[1]][fields[2]][fields[3]] = fields[4].getDoubleValue();
        else if (fields.size() == 4 && fields[0] == "READ")   // an empty name (VST2's parameter 0)
            readings[fields[1]][fields[2]][""] = fields[3].getDoubleValue();
    }
}

class ArdourSessionTest  : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        story = std::make_unique<SessionStory>();
        workFolder = std::make_unique<juce::TemporaryFile> (".lumbra-daw");
        const auto root = workFolder->getFile();
        ASSERT_TRUE (root.createDirectory());

        const auto home = root.getChildFile ("home");
        ASSERT_TRUE (home.createDirectory());
        story->sessionFolder = root.getChildFile ("session");

        scan (home, "ardour-vst3-scanner", vst3Bundle());
        scan (home, "ardour-vst-scanner", juce::File (LUMBRA_VST2_MODULE_PATH));

        // One process per session: Ardour 7.3's teardown is not safe to
        // repeat in one process.
        story->created = runArdour (home, { "create", story->sessionFolder.getFullPathName(),
                                            "Air Plate", controlName (wetIndex), juce::String (wetSetByTheHost) });
        story->reopened = runArdour (home, { "reopen", story->sessionFolder.getFullPathName() });

        parseReadings (story->created.output, story->readings);
        parseReadings (story->reopened.output, story->readings);
    }

    static void TearDownTestSuite()
    {
        workFolder.reset();
        story.reset();
    }

    static const std::map<juce::String, double>& read (const char* phase, const char* format)
    {
        return story->readings[phase][format];
    }

    static void expectControlsRead (const char* phase, const char* format, const std::map<juce::String, double>& expected)
    {
        const auto& controls = read (phase, format);

        for (const auto& [name, value] : expected)
        {
            const auto found = controls.find (name);

            if (found == controls.end())
                ADD_FAILURE() << phase << " " << format << ": no control " << name;
            else
                EXPECT_NEAR (found->second, value, tolerance) << phase << " " << format << " " << name;
        }
    }

    static inline std::unique_ptr<SessionStory> story;
    static inline std::unique_ptr<juce::TemporaryFile> workFolder;
};

//==============================================================================
TEST_F (ArdourSessionTest, EveryStepRanToTheEnd)
{
    for (const auto* run : { &story->created, &story->reopened })
    {
        EXPECT_TRUE (run->finished) << run->output;
        EXPECT_TRUE (run->output.contains ("\nDONE")) << run->output;
        EXPECT_FALSE (run->output.contains (" failed\n")) << run->output;
    }

    for (const auto& format : formats)
        for (const auto* step : { "insert", "program", "set" })
            EXPECT_TRUE (story->created.output.contains ("STEP " + juce::String (step) + " " + format + " ok"))
                << step << " " << format;
}

TEST_F (ArdourSessionTest, VstControlsShowTheProgramTheHostsChangeAndTheReopenedSession)
{
    for (const auto* format : { "VST3", "VST2" })
    {
        SCOPED_TRACE (format);
        expectControlsRead ("program", format, expectedValues (false));
        expectControlsRead ("set", format, expectedValues (true));
        expectControlsRead ("reopened", format, expectedValues (true));
    }
}

TEST_F (ArdourSessionTest, ParameterZeroIsUnusedInVst3AndLv2AndAsBeforeInVst2)
{
    // VST3: not automatable, so Ardour lists no control for it at all.
    EXPECT_EQ (read ("inserted", "VST3").count ("unused"), 0u);
    EXPECT_EQ (read ("inserted", "VST3").count (""), 0u);

    EXPECT_EQ (read ("inserted", "LV2").count ("unused"), 1u);
    EXPECT_EQ (read ("inserted", "VST2").count (""), 1u);
}

TEST_F (ArdourSessionTest, Lv2ControlsShowWhatTheHostSetButNeverThePlugInsValues)
{
    // Ardour 7.3 keeps its own value for each LV2 property control: it
    // starts at 0, follows only what the host itself sets, and is not stored
    // with the session.  What the plug-in reports about its values (patch:Set
    // messages with float values on its output port) does not reach them.
    // The sound follows the plug-in's state, which the session does keep.
    const auto wet = controlName (wetIndex);

    EXPECT_NEAR (read ("set", "LV2").at (wet), wetSetByTheHost, tolerance);

    for (const auto* phase : { "inserted", "program", "reopened" })
        for (const auto& [name, value] : read (phase, "LV2"))
            EXPECT_EQ (value, 0.0) << phase << " " << name
                                   << ": Ardour now shows the plug-in's LV2 values; this test can state more";
}

TEST_F (ArdourSessionTest, Lv2SessionKeepsThePlugInsState)
{
    // The plug-in state Ardour stored for the LV2 instance: the program and
    // the host's change are in it.
    const auto states = story->sessionFolder.findChildFiles (juce::File::findFiles, true, "state.ttl");
    ASSERT_EQ (states.size(), 1);

    const auto turtle = states[0].loadFileAsString();
    const auto key = juce::String (LUMBRA_LV2_URI) + ":StateString> \"";
    const auto start = turtle.indexOf (key);
    ASSERT_GE (start, 0) << turtle;
    const auto encoded = turtle.substring (start + key.length()).upToFirstOccurrenceOf ("\"", false, false);

    juce::MemoryBlock state;
    ASSERT_TRUE (state.fromBase64Encoding (encoded));

    YimCore processor;
    processor.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (processor.getCurrentProgram(), airPlate);

    for (int p = 1; p < YimCore::numParameters; ++p)
        EXPECT_NEAR (processor.getParameter (p), expectedValues (true).at (controlName (p)), tolerance) << p;
}

} // namespace
} // namespace lumbra::dawtest
