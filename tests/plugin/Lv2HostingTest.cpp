// The LV2 bundle, as LV2 hosts find it (its Turtle files) and as a JUCE-based
// host loads it through JUCE's LV2PluginFormat.

#include "PluginTestSupport.h"

namespace lumbra::plugintest
{
namespace
{

const juce::File lv2Bundle { LUMBRA_LV2_BUNDLE_PATH };
const juce::String lv2Uri { LUMBRA_LV2_URI };

TEST (Lv2BundleTest, ManifestNamesThePluginItsUiAndTheTenPrograms)
{
    ASSERT_TRUE (lv2Bundle.getFileName().endsWith (".lv2"));
    ASSERT_TRUE (lv2Uri.startsWith ("https://"));   // hosts need an absolute URI

    const auto manifest = lv2Bundle.getChildFile ("manifest.ttl").loadFileAsString();
    const auto binary = "lv2:binary <" + lv2Bundle.getChildFile ("lumbra.so").getFileName() + ">";

    EXPECT_TRUE (lv2Bundle.getChildFile ("lumbra.so").existsAsFile());
    EXPECT_TRUE (manifest.contains ("<" + lv2Uri + ">\n\ta lv2:Plugin ;\n\t" + binary)) << manifest;
    EXPECT_TRUE (manifest.contains ("<" + lv2Uri + ":UI>\n\ta ui:X11UI ;\n\t" + binary)) << manifest;

    YimCore processor;

    for (int index = 0; index < YimCore::numPrograms; ++index)
        EXPECT_TRUE (manifest.contains ("rdfs:label \"" + processor.getProgramName (index) + "\""))
            << processor.getProgramName (index);

    for (const auto* file : { "dsp.ttl", "ui.ttl" })
        EXPECT_TRUE (lv2Bundle.getChildFile (file).existsAsFile()) << file;
}

/** The text of one preset's description in a Turtle file, up to its final dot. */
juce::String presetBlock (const juce::String& turtle, int program)
{
    const auto start = turtle.indexOf ("<" + lv2Uri + ":preset" + juce::String (program + 1) + ">\n");
    return start < 0 ? juce::String() : turtle.substring (start, turtle.indexOf (start, " .\n"));
}

TEST (Lv2BundleTest, PresetsAreSnapshotsOfTheFactoryPrograms)
{
    // Each preset holds the whole state of a new instance with its program
    // chosen, not just the program's number: JUCE's LV2 client would answer
    // a number with a program change, which brings back the user's edits.
    const auto manifest = lv2Bundle.getChildFile ("manifest.ttl").loadFileAsString();
    const auto presets = lv2Bundle.getChildFile ("presets.ttl").loadFileAsString();
    EXPECT_FALSE (manifest.contains (":Program>")) << manifest;
    EXPECT_FALSE (presets.contains (":Program>"));

    YimCore processor;

    for (int program = 0; program < YimCore::numPrograms; ++program)
    {
        SCOPED_TRACE (program);
        const auto label = "rdfs:label \"" + processor.getProgramName (program) + "\"";
        const auto listed = presetBlock (manifest, program);
        const auto described = presetBlock (presets, program);
        EXPECT_TRUE (listed.contains (label) && listed.contains ("rdfs:seeAlso <presets.ttl>")) << listed;
        ASSERT_TRUE (described.contains (label)) << described;

        const auto key = "<" + lv2Uri + ":StateString> \"";
        const auto text = described.fromFirstOccurrenceOf (key, false, false).upToFirstOccurrenceOf ("\"", false, false);
        juce::MemoryBlock state;
        ASSERT_TRUE (state.fromBase64Encoding (text)) << described;
        EXPECT_EQ (state, processorState ([program] (YimCore& p) { p.setCurrentProgram (program); }));
    }
}

class Lv2HostingTest  : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The build folder that holds just the bundle, as a host's LV2 path.
        format.searchPathsForPlugins (juce::FileSearchPath (lv2Bundle.getParentDirectory().getFullPathName()), false, false);
        format.findAllTypesForFile (descriptions, lv2Uri);
        ASSERT_EQ (descriptions.size(), 1);
    }

    std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate = 44100.0, int blockSize = 512)
    {
        return createHostedInstance (format, *descriptions[0], sampleRate, blockSize);
    }

    /** The processor's parameters come after the ones JUCE's LV2 client adds
        in front of them (its bypass): where parameter 0 sits in the host's list. */
    static int firstProcessorParameter (juce::AudioPluginInstance& instance)
    {
        const auto& parameters = instance.getParameters();

        for (int position = 1; position < parameters.size(); ++position)
            if (parameters[position]->getName (100) == "dry")
                return position - 1;

        return -1;
    }


    /** Where the host lists the preset of a program: JUCE's LV2 host orders
        presets by their URIs, not as the plug-in numbers its programs. */
    static int presetOf (juce::AudioPluginInstance& instance, int program)
    {
        YimCore processor;

        for (int index = 0; index < instance.getNumPrograms(); ++index)
            if (instance.getProgramName (index) == processor.getProgramName (program))
                return index;

        ADD_FAILURE() << "no preset for program " << program;
        return 0;
    }

    static void applyPreset (juce::AudioPluginInstance& instance, int program)
    {
        instance.setCurrentProgram (presetOf (instance, program));
    }

    /** An LV2 host hands parameter changes to the plug-in, and hears of the
        plug-in's own, with a block. */
    static void runABlock (juce::AudioPluginInstance& instance)
    {
        processHosted (instance, juce::AudioBuffer<float> (2, 64), 44100.0, 64);
    }

    juce::LV2PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
};

TEST_F (Lv2HostingTest, DescribesThePlugin)
{
    const auto& description = *descriptions[0];
    EXPECT_EQ (description.name, pluginName);
    EXPECT_EQ (description.manufacturerName, vendorName);
    EXPECT_EQ (description.fileOrIdentifier, lv2Uri);
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
}

TEST_F (Lv2HostingTest, ListsTheParametersByName)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    YimCore processor;
    const auto& parameters = instance->getParameters();
    const auto first = firstProcessorParameter (*instance);
    ASSERT_GE (first, 0);
    ASSERT_EQ (parameters.size(), first + YimCore::numParameters);

    for (int index = 0; index < YimCore::numParameters; ++index)
    {
        const auto* parameter = parameters[first + index];
        const auto name = index == 0 ? juce::String ("unused") : processor.getParameterName (index);
        EXPECT_EQ (parameter->getName (100), name) << "parameter " << index;
        // The host starts from the defaults written in dsp.ttl, printed with
        // fewer digits than a float holds.
        EXPECT_NEAR (parameter->getValue(), processor.getParameter (index), 1.0e-6f) << "parameter " << index;
    }
}

TEST_F (Lv2HostingTest, ProgramsArePresets)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    YimCore processor;
    ASSERT_EQ (instance->getNumPrograms(), YimCore::numPrograms);

    // JUCE's LV2 host orders presets by their URIs, not as the plug-in
    // numbers its programs: compare the names as sets.
    juce::StringArray hostNames, programNames;

    for (int index = 0; index < YimCore::numPrograms; ++index)
    {
        hostNames.add (instance->getProgramName (index));
        programNames.add (processor.getProgramName (index));
    }

    auto sortedHostNames = hostNames;
    sortedHostNames.sort (false);
    programNames.sort (false);
    EXPECT_EQ (sortedHostNames, programNames);

    const auto preset = hostNames.indexOf (processor.getProgramName (4));
    ASSERT_GE (preset, 0);
    instance->setCurrentProgram (preset);

    const auto input = makeNoise (2, 8192, 35);
    EXPECT_TRUE (identical (processHosted (*instance, input, 44100.0, 512),
                            processDirectly (input, 44100.0, 512, [] (YimCore& p) { p.setCurrentProgram (4); })));

    // The host shows the preset's values.
    processor.setCurrentProgram (4);
    const auto first = firstProcessorParameter (*instance);
    ASSERT_GE (first, 0);

    for (int index = 1; index < YimCore::numParameters; ++index)
        EXPECT_EQ (instance->getParameters()[first + index]->getValue(), processor.getParameter (index)) << "parameter " << index;
}

TEST_F (Lv2HostingTest, PresetRestoresItsProgramWhateverWasEdited)
{
    struct Case
    {
        int program;
        int parameter;
        float edited;
        int programInBetween;
    };

    const Case cases[] = {
        { 4, 2, 0.9f, 0 },     // "Big Fx Plate", wet up, "Stereo Plate", "Big Fx Plate" again
        { 8, 4, 0.5f, 5 },     // pre-delay
        { 0, 3, 0.05f, 9 },    // room size
        { 6, 9, 0.0f, 6 },     // power off, then the same preset twice
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("program " + std::to_string (c.program) + ", parameter " + std::to_string (c.parameter));

        auto edited = createInstance();
        ASSERT_NE (edited, nullptr);
        const auto first = firstProcessorParameter (*edited);
        ASSERT_GE (first, 0);

        applyPreset (*edited, c.program);
        edited->getParameters()[first + c.parameter]->setValueNotifyingHost (c.edited);
        runABlock (*edited);
        ASSERT_EQ (edited->getParameters()[first + c.parameter]->getValue(), c.edited);

        applyPreset (*edited, c.programInBetween);
        applyPreset (*edited, c.program);
        runABlock (*edited);

        auto fresh = createInstance();
        ASSERT_NE (fresh, nullptr);
        applyPreset (*fresh, c.program);
        runABlock (*fresh);

        // The factory program's values, in the host and in the plug-in's
        // state, exactly as a fresh instance has them.
        YimCore factory;
        factory.setCurrentProgram (c.program);

        for (int index = 1; index < YimCore::numParameters; ++index)
            EXPECT_EQ (edited->getParameters()[first + index]->getValue(), factory.getParameter (index)) << "parameter " << index;

        juce::MemoryBlock editedState, freshState;
        edited->getStateInformation (editedState);
        fresh->getStateInformation (freshState);
        EXPECT_EQ (editedState, freshState);
    }
}

TEST_F (Lv2HostingTest, PresetSoundsAsInAFreshInstanceAfterAnEdit)
{
    // The wet level scales each output sample alone, so an instance whose
    // wet level was raised for a while is left with exactly the sound of one
    // that ran the same input untouched, once the preset is back.
    const auto before = makeNoise (2, 4096, 36);
    const auto input = makeNoise (2, 8192, 37);

    auto edited = createInstance();
    ASSERT_NE (edited, nullptr);
    const auto first = firstProcessorParameter (*edited);
    ASSERT_GE (first, 0);
    applyPreset (*edited, 4);
    edited->getParameters()[first + 2]->setValueNotifyingHost (0.9f);
    processHosted (*edited, before, 44100.0, 512);
    applyPreset (*edited, 0);
    applyPreset (*edited, 4);
    const auto editedOutput = processHosted (*edited, input, 44100.0, 512);

    auto fresh = createInstance();
    ASSERT_NE (fresh, nullptr);
    applyPreset (*fresh, 4);
    processHosted (*fresh, before, 44100.0, 512);
    const auto freshOutput = processHosted (*fresh, input, 44100.0, 512);

    EXPECT_TRUE (differsFrom (freshOutput, input));
    EXPECT_TRUE (identical (editedOutput, freshOutput));
}

TEST_F (Lv2HostingTest, ProcessesLikeTheProcessor)
{
    const auto input = makeNoise (2, 48000 / 4, 31);

    auto instance = createInstance (48000.0, 256);
    ASSERT_NE (instance, nullptr);

    const auto output = processHosted (*instance, input, 48000.0, 256);
    EXPECT_TRUE (differsFrom (output, input));
    EXPECT_TRUE (identical (output, processDirectly (input, 48000.0, 256, [] (YimCore&) {})));
}

TEST_F (Lv2HostingTest, StateRoundTrip)
{
    auto source = createInstance();
    ASSERT_NE (source, nullptr);

    const auto first = firstProcessorParameter (*source);
    ASSERT_GE (first, 0);
    source->getParameters()[first + 3]->setValueNotifyingHost (0.375f);
    source->getParameters()[first + 7]->setValueNotifyingHost (0.25f);

    // An LV2 host hands parameter changes to the plug-in with the next block.
    processHosted (*source, juce::AudioBuffer<float> (2, 64), 44100.0, 64);

    juce::MemoryBlock state;
    source->getStateInformation (state);

    auto target = createInstance();
    ASSERT_NE (target, nullptr);
    target->setStateInformation (state.getData(), (int) state.getSize());


    const auto input = makeNoise (2, 8192, 33);
    EXPECT_TRUE (identical (processHosted (*target, input, 44100.0, 512),
                            processDirectly (input, 44100.0, 512, [] (YimCore& p)
                                             {
                                                 p.setParameter (3, 0.375f);
                                                 p.setParameter (7, 0.25f);
                                             })));

    // The plug-in reports the restored values to the host as it runs.
    EXPECT_EQ (target->getParameters()[first + 3]->getValue(), 0.375f);
    EXPECT_EQ (target->getParameters()[first + 7]->getValue(), 0.25f);
}

} // namespace
} // namespace lumbra::plugintest
