// The parameter set, its mapping onto the engine and the fixed answers a
// processor gives the host.  Expected values come from the parameter
// formulas worked through by hand, not from the processor's code.

#include "TestSupport.h"

#include <LogScaled.h>

#include <climits>
#include <cmath>
#include <functional>

namespace lumbra::test
{

TEST (NewProcessor, AnswersTheHostsQuestions)
{
    // The dynamic_cast checks that the plugin entry returns a YimCore; ASSERT_NE stops the test
    // before a null would be dereferenced.
    const auto created = std::unique_ptr<juce::AudioProcessor> (createPluginFilter());
    auto* processor = dynamic_cast<YimCore*> (created.get());
    ASSERT_NE (processor, nullptr);
    auto& p = *processor;

    EXPECT_EQ (p.getName(), "Yim-Lumbra");
    EXPECT_EQ (p.getNumParameters(), 10);
    EXPECT_EQ (p.getNumPrograms(), 10);
    // A new processor starts on program 9, Gentle Plate, with dry at 0.5. The wet text "0.27" is
    // 0.266000003 rounded to two decimals.
    EXPECT_EQ (p.getCurrentProgram(), 9);
    EXPECT_EQ (p.getProgramName (9), "Gentle Plate");
    EXPECT_EQ (p.getParameter (1), 0.5f);
    EXPECT_EQ (p.getParameterText (2), "0.27");   // wet 0.266000003
    // Before any host rate arrives, both the recorded rate and the engine's rate are 44100.
    EXPECT_EQ (p.engineSampleRate, 44100.0f);
    EXPECT_EQ (p.engine->getSampleRate(), 44100.0f);

    const double tail = p.getTailLengthSeconds();
    EXPECT_TRUE (std::isinf (tail) && tail > 0.0);

    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.hasEditor());   // the editor itself is tested on its own
    EXPECT_FALSE (p.silenceInProducesSilenceOut());
    EXPECT_FALSE (p.supportsDoublePrecisionProcessing());
    // The processor answers through the index-based getParameter and setParameter calls. It holds
    // no parameter objects, so there is no bypass parameter either.
    EXPECT_EQ (p.getBypassParameter(), nullptr);
    EXPECT_TRUE (p.getParameters().isEmpty());

    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (p.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());

    // Channel names are the index plus one in decimal. INT_MAX gives "2147483648", one more than
    // an int can hold. Every index reports a stereo pair.
    const std::pair<int, const char*> channelNames[] = { { 0, "1" }, { 1, "2" }, { 7, "8" }, { INT_MAX, "2147483648" } };

    for (const auto& [channel, name] : channelNames)
    {
        EXPECT_EQ (p.getInputChannelName (channel), name);
        EXPECT_EQ (p.getOutputChannelName (channel), name);
        EXPECT_TRUE (p.isInputChannelStereoPair (channel));
        EXPECT_TRUE (p.isOutputChannelStereoPair (channel));
    }
}

TEST (Parameters, NamesAndOutOfRangeIndexes)
{
    auto p = makeProcessor();

    // Index 0 has an empty name but still stores a value (see
    // ParameterZeroIsKeptButChangesNoSound).
    const std::pair<int, const char*> names[] = {
        { 0, "" }, { 1, "dry" }, { 2, "wet" }, { 3, "room size" }, { 4, "pre delay" },
        { 5, "low shelf gain" }, { 6, "high shelf gain" }, { 7, "stereo" }, { 8, "stereo input" },
        { 9, "power" }, { 10, "" }, { -1, "" }, { INT_MAX, "" }, { INT_MIN, "" }
    };

    for (const auto& [index, name] : names)
        EXPECT_EQ (p->getParameterName (index), name) << "index " << index;

    // Indexes outside 0..9 read 0, have empty text and report a default of 0.
    for (int index : { 10, -1, INT_MAX, INT_MIN })
    {
        EXPECT_EQ (p->getParameter (index), 0.0f);
        EXPECT_EQ (p->getParameterText (index), "");
        EXPECT_EQ (p->getParameterDefaultValue (index), 0.0f);
    }
}

TEST (Parameters, MappingOntoTheEngine)
{
    // Each case lists every engine field the parameter drives, and a tolerance of 0 demands exact
    // equality. Worked values: dry 1.0 gives (20^2 - 1) / 19 = 399 / 19 = 21. Dry 2.0 gives (20^4
    // - 1) / 19 = 159999 / 19 = 8421. Wet 0.75 gives (20^1.5 - 1) / 19 ≈ 88.44 / 19 ≈ 4.6549.
    struct Case
    {
        int index;
        float value;
        // Pointers to members of EngineInputs let one case check the left and right shelf
        // together.
        std::vector<float EngineInputs::*> fields;
        float expected;
        float tolerance;
    };

    // Gains: (20^(2v) - 1) / 19.  Room size: a = L(1 - v), b = 1 - a,
    // c = L(1 - b), (1 - c) * 0.9 + 0.1.  Pre-delay: L(v).  Shelves: v / 2.
    const Case cases[] = {
        { 1, 0.0f,  { &EngineInputs::dry }, 0.0f, 0.0f },
        { 1, 0.5f,  { &EngineInputs::dry }, 1.0f, 0.0f },
        { 1, 1.0f,  { &EngineInputs::dry }, 21.0f, 1.0e-4f },
        { 1, 2.0f,  { &EngineInputs::dry }, 8421.0f, 0.05f },
        { 2, 0.5f,  { &EngineInputs::wet }, 1.0f, 0.0f },
        { 2, 0.75f, { &EngineInputs::wet }, 4.6549f, 1.0e-3f },
        { 3, 0.0f,  { &EngineInputs::roomSize }, 0.1f, 0.0f },
        { 3, 0.25f, { &EngineInputs::roomSize }, 0.86764f, 1.0e-4f },
        { 3, 0.5f,  { &EngineInputs::roomSize }, 0.96548f, 1.0e-4f },
        { 3, 0.75f, { &EngineInputs::roomSize }, 0.99090f, 1.0e-4f },
        { 3, 1.0f,  { &EngineInputs::roomSize }, 1.0f, 0.0f },
        { 4, 0.0f,  { &EngineInputs::preDelay }, 0.0f, 0.0f },
        { 4, 0.5f,  { &EngineInputs::preDelay }, 0.182744f, 1.0e-5f },
        { 4, 1.0f,  { &EngineInputs::preDelay }, 1.0f, 1.0e-6f },
        { 5, 0.6f,  { &EngineInputs::lowLeft, &EngineInputs::lowRight }, 0.3f, 0.0f },
        { 5, 3.0f,  { &EngineInputs::lowLeft, &EngineInputs::lowRight }, 1.5f, 0.0f },
        { 6, 0.2f,  { &EngineInputs::highLeft, &EngineInputs::highRight }, 0.1f, 0.0f },
        { 7, 0.37f, { &EngineInputs::width }, 0.37f, 0.0f },
        { 7, -1.0f, { &EngineInputs::width }, -1.0f, 0.0f },
        { 9, 0.0f,  { &EngineInputs::power }, 0.0f, 0.0f },
        { 9, 0.8f,  { &EngineInputs::power }, 0.8f, 0.0f },
    };

    for (const auto& c : cases)
    {
        auto p = makeProcessor();
        p->setParameter (c.index, c.value);
        // Shelf values of 3.0 and widths of -1 pass through unclamped here, since they lie inside
        // the holds that BadInput tests.
        const auto inputs = EngineInputs::of (*p->engine);

        for (auto field : c.fields)
            EXPECT_NEAR (inputs.*field, c.expected, c.tolerance) << "parameter " << c.index << " = " << c.value;

        // The stored value is exactly what the host sent, whatever the engine received.
        EXPECT_EQ (p->getParameter (c.index), c.value);
    }

    // Any positive stereo-input value turns real stereo on; zero and negative values turn it off.
    const std::pair<float, bool> stereoInput[] = { { 0.0001f, true }, { 1.0f, true }, { 0.0f, false }, { -0.5f, false } };

    for (const auto& [value, realStereo] : stereoInput)
    {
        auto p = makeProcessor();
        p->setParameter (8, value);
        EXPECT_EQ (p->engine->plate.realStereo.load(), realStereo) << "stereo input = " << value;
    }
}

TEST (Parameters, ParameterZeroIsKeptButChangesNoSound)
{
    auto p = makeProcessor();
    const auto before = EngineInputs::of (*p->engine);

    p->setParameter (0, 0.7f);

    EXPECT_EQ (p->getParameter (0), 0.7f);
    // Parameter 0 drives no engine field, so the whole snapshot stays equal.
    EXPECT_TRUE (EngineInputs::of (*p->engine) == before);
}

TEST (Parameters, OutOfRangeIndexChangesNothing)
{
    auto p = makeProcessor();
    const auto stateBefore = saveState (*p);
    const auto inputsBefore = EngineInputs::of (*p->engine);
    // No write to an out-of-range index changes the saved state, the engine inputs or the number
    // of change messages delivered.
    ChangeCounter changes (*p);

    for (int index : { 10, -1, INT_MAX, INT_MIN })
        p->setParameter (index, 0.3f);

    EXPECT_EQ (saveState (*p), stateBefore);
    EXPECT_TRUE (EngineInputs::of (*p->engine) == inputsBefore);
    EXPECT_EQ (changes.takeDelivered(), 0);
}

// The reported default is the current value, not a fixed one: 0.266000003 at first, then 0.7 after
// the write.
TEST (Parameters, DefaultValueFollowsTheCurrentValue)
{
    auto p = makeProcessor();
    EXPECT_EQ (p->getParameterDefaultValue (2), 0.266000003f);

    p->setParameter (2, 0.7f);
    EXPECT_EQ (p->getParameterDefaultValue (2), 0.7f);
}

TEST (Parameters, ChangeMessages)
{
    // A parameter write, which hosts make on the audio thread, only raises
    // the editor's flag; program and state changes also post a message.
    struct Case
    {
        const char* action;
        std::function<void (YimCore&)> run;
        bool broadcasts;
        bool flagsTheEditor;
    };

    // Out-of-range writes, renames, refused states and rate rebuilds neither post a message nor
    // flag the editor.
    const Case cases[] = {
        { "setParameter (0)",        [] (YimCore& p) { p.setParameter (0, 0.1f); }, false, true },
        { "setParameter (5)",        [] (YimCore& p) { p.setParameter (5, 0.1f); }, false, true },
        { "setParameter (10)",       [] (YimCore& p) { p.setParameter (10, 0.1f); }, false, false },
        { "setCurrentProgram (3)",   [] (YimCore& p) { p.setCurrentProgram (3); }, true, true },
        { "setCurrentProgram (10)",  [] (YimCore& p) { p.setCurrentProgram (10); }, false, false },
        { "changeProgramName (2)",   [] (YimCore& p) { p.changeProgramName (2, "renamed"); }, false, false },
        { "setStateInformation",     [] (YimCore& p) { loadState (p, saveState (p)); }, true, true },
        { "refused state",           [] (YimCore& p) { loadText (p, "<other/>"); }, false, false },
        { "rebuild at a new rate",   [] (YimCore& p)
                                     {
                                         p.setRateAndBufferSizeDetails (48000.0, 64);
                                         juce::AudioBuffer<float> empty (2, 0);
                                         process (p, empty);
                                     }, false, false },
    };

    for (const auto& c : cases)
    {
        auto p = makeProcessor();
        ChangeCounter changes (*p);
        // Clears any editor flag raised before the action, so the check below sees only what the
        // action raised.
        p->takeChangeForEditor();

        c.run (*p);
        // Exactly one delivered message for the actions that broadcast, and none for the others.
        EXPECT_EQ (changes.takeDelivered(), c.broadcasts ? 1 : 0) << c.action;
        EXPECT_EQ (p->takeChangeForEditor(), c.flagsTheEditor) << c.action;
    }
}

TEST (Parameters, Layouts)
{
    using Set = juce::AudioChannelSet;

    struct Case
    {
        std::vector<Set> inputs, outputs;
        bool supported;
    };

    // Only one input and one output bus with equal counts of one or two channels are accepted.
    // Disabled, missing and four-channel buses are refused.
    const Case cases[] = {
        { { Set::stereo() }, { Set::stereo() }, true },
        { { Set::mono() }, { Set::mono() }, true },
        { { Set::discreteChannels (2) }, { Set::stereo() }, true },   // counts only, not types
        { { Set::mono() }, { Set::stereo() }, false },
        { { Set::stereo() }, { Set::mono() }, false },
        { { Set::disabled() }, { Set::stereo() }, false },
        { {}, { Set::stereo() }, false },
        { { Set::stereo() }, {}, false },
        { { Set::disabled() }, { Set::disabled() }, false },
        { { Set::quadraphonic() }, { Set::quadraphonic() }, false },
    };

    auto p = makeProcessor();

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;

        for (const auto& set : c.inputs)
            layout.inputBuses.add (set);

        for (const auto& set : c.outputs)
            layout.outputBuses.add (set);

        EXPECT_EQ (p->isBusesLayoutSupported (layout), c.supported)
            << layout.getMainInputChannels() << " in, " << layout.getMainOutputChannels() << " out";
    }
}

TEST (Parameters, AaxIdentifiers)
{
    using Set = juce::AudioChannelSet;

    struct Case
    {
        Set input, output;
        bool audioSuite;
        juce::int32 expected;
    };

    // The expected identifier for each input, output and AudioSuite combination. A disabled input
    // with stereo output expects the same value as mono in and mono out.
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), false, 0x6A636162 },
        { Set::mono(), Set::mono(), false, 0x6A636161 },
        { Set::disabled(), Set::stereo(), false, 0x6A636161 },
        { Set::stereo(), Set::mono(), true, 0x6A796162 },
        { Set::mono(), Set::stereo(), true, 0x6A796161 },
    };

    auto p = makeProcessor();

    for (const auto& c : cases)
        EXPECT_EQ (p->getAAXPluginIDForMainBusConfig (c.input, c.output, c.audioSuite), c.expected);
}

} // namespace lumbra::test
