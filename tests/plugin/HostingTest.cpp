// Both modules loaded through JUCE's own hosting classes, VST3PluginFormat
// and VSTPluginFormat, as a JUCE-based host loads them.

#include "Vst3Host.h"

namespace lumbra::plugintest
{
namespace
{

// One entry for each format the parameterised suite runs over: a factory for JUCE's hosting class
// and the path that class is asked to scan.
struct Format
{
    const char* name;
    std::function<std::unique_ptr<juce::AudioPluginFormat>()> create;
    std::function<juce::String()> path;
    bool asksThePluginAboutLayouts;     // JUCE's VST2 host decides from the channel counts alone
};

// Lets gtest print a Format parameter by its name alone in test names and failure messages.
void PrintTo (const Format& format, std::ostream* os)   { *os << format.name; }

// The paths are lambdas called from SetUp, so the module locations are looked up when each test
// runs rather than when this array is built.
const Format formats[] = {
    { "VST3", [] { return std::make_unique<juce::VST3PluginFormat>(); },
      [] { return vst3BundleFolder().getFullPathName(); }, true },
    { "VST2", [] { return std::make_unique<juce::VSTPluginFormat>(); },
      [] { return vst2ModuleFile().getFullPathName(); }, false },
};

class HostingTest  : public ::testing::TestWithParam<Format>
{
protected:
    // Each test gets a fresh format object and a fresh scan; the ASSERT stops the test body unless
    // exactly one description was found, so every test may use descriptions[0].
    void SetUp() override
    {
        format = GetParam().create();
        format->findAllTypesForFile (descriptions, GetParam().path());
        ASSERT_EQ (descriptions.size(), 1);
    }

    // Each call makes a new, independent instance of the one scanned plug-in, at 44100 Hz and 512
    // samples unless told otherwise.
    std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate = 44100.0, int blockSize = 512)
    {
        return createHostedInstance (*format, *descriptions[0], sampleRate, blockSize);
    }


    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
};

//==============================================================================
TEST_P (HostingTest, DescribesThePlugin)
{
    const auto& description = *descriptions[0];
    EXPECT_EQ (description.manufacturerName, vendorName);
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);

    if (description.pluginFormatName == "VST3")
    {
        EXPECT_EQ (description.name, pluginName);
        EXPECT_EQ (description.version, versionString);
    }
    else
    {
        // JUCE's VST2 host names the plug-in after its file and keeps the
        // effect's own name as the descriptive one.
        EXPECT_EQ (description.pluginFormatName, "VST");
        EXPECT_EQ (description.descriptiveName, pluginName);
        EXPECT_EQ (description.uniqueId, uniqueId);
    }
}

TEST_P (HostingTest, ListsParametersAndPrograms)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    // (JUCE's VST2 host selects program 0 when it opens an effect.)
    YimCore processor;
    // The reference processor is put on the instance's own program, so the names and values below
    // are compared within the same program.
    processor.setCurrentProgram (instance->getCurrentProgram());

    const auto& parameters = instance->getParameters();
    ASSERT_GE (parameters.size(), 10);

    // VST3 hosts list parameter 0 by the name that says it does nothing;
    // VST2 hosts have always been given the empty name.
    const auto isVst3 = juce::String (GetParam().name) == "VST3";

    // Only the first ten parameters are compared; the ASSERT above makes sure there are at least
    // that many.
    for (int index = 0; index < 10; ++index)
    {
        // For example, index 0 under VST3 expects the name "unused" and no automation, while under
        // VST2 it expects the processor's own name and is automatable.
        const auto name = index == 0 && isVst3 ? juce::String ("unused") : processor.getParameterName (index);
        EXPECT_EQ (parameters[index]->getName (100), name) << "parameter " << index;
        EXPECT_EQ (parameters[index]->isAutomatable(), index != 0 || ! isVst3) << "parameter " << index;
        EXPECT_EQ (parameters[index]->getValue(), processor.getParameter (index)) << "parameter " << index;
    }

    ASSERT_EQ (instance->getNumPrograms(), 10);

    for (int index = 0; index < 10; ++index)
        EXPECT_EQ (instance->getProgramName (index), processor.getProgramName (index));

    // Reading the program back shows that a host-side program change reaches the plug-in.
    instance->setCurrentProgram (4);
    EXPECT_EQ (instance->getCurrentProgram(), 4);
}

TEST_P (HostingTest, ProcessesLikeTheProcessor)
{
    // 48000 / 4 is a quarter of a second at the 48 kHz rate used below.
    const auto input = makeNoise (2, 48000 / 4, 21);

    auto instance = createInstance (48000.0, 256);
    ASSERT_NE (instance, nullptr);
    // The program is read from the hosted instance so that the direct run below uses the same one.
    const auto program = instance->getCurrentProgram();

    const auto output = processHosted (*instance, input, 48000.0, 256);
    EXPECT_TRUE (differsFrom (output, input));
    // The output must differ from the input, so the effect did something, and must match sample
    // for sample the processor run directly at the same rate, block size and program.
    EXPECT_TRUE (identical (output, processDirectly (input, 48000.0, 256, [program] (YimCore& p) { p.setCurrentProgram (program); })));
}

TEST_P (HostingTest, StateRoundTrip)
{
    auto source = createInstance();
    ASSERT_NE (source, nullptr);

    source->setCurrentProgram (2);
    // 0.375 is exactly representable as a float, which lets the restored value be compared with
    // EXPECT_EQ.
    source->getParameters()[3]->setValueNotifyingHost (0.375f);

    juce::MemoryBlock state;
    source->getStateInformation (state);

    auto target = createInstance();
    ASSERT_NE (target, nullptr);
    target->setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_EQ (target->getCurrentProgram(), 2);
    EXPECT_EQ (target->getParameters()[3]->getValue(), 0.375f);

    juce::MemoryBlock restored;
    target->getStateInformation (restored);
    // A second save must give the same bytes, so the state holds nothing that the restore fails to
    // bring back.
    EXPECT_EQ (restored, state);
}

TEST_P (HostingTest, HostBypassPassesTheInput)
{
    const auto input = makeNoise (2, 8192, 23);

    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    auto* bypass = instance->getBypassParameter();
    ASSERT_NE (bypass, nullptr);

    bypass->setValueNotifyingHost (1.0f);
    // With bypass on, the output is the input exactly; with it off, it differs, so the bypass
    // parameter alone makes the difference.
    EXPECT_TRUE (identical (processHosted (*instance, input, 44100.0, 512), input));

    bypass->setValueNotifyingHost (0.0f);
    EXPECT_TRUE (differsFrom (processHosted (*instance, input, 44100.0, 512), input));
}

TEST_P (HostingTest, LayoutsFollowTheProcessor)
{
    using Set = juce::AudioChannelSet;

    struct Case
    {
        const char* layout;
        Set in, out;
        bool accepted;
    };

    const auto asks = GetParam().asksThePluginAboutLayouts;

    const Case cases[] = {
        { "stereo to stereo", Set::stereo(),         Set::stereo(),         true },
        { "mono to mono",     Set::mono(),           Set::mono(),           true },
        { "5.1 to 5.1",       Set::create5point1(),  Set::create5point1(),  false },
        { "mono to stereo",   Set::mono(),           Set::stereo(),         ! asks },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.layout);

        // A fresh instance per case keeps a layout accepted in an earlier case from carrying over.
        auto instance = createInstance();
        ASSERT_NE (instance, nullptr);

        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (instance->setBusesLayout (layout), c.accepted);
    }
}

// Test names end in the format's name, for example Formats/HostingTest.StateRoundTrip/VST3.
INSTANTIATE_TEST_SUITE_P (Formats, HostingTest, ::testing::ValuesIn (formats),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
TEST (HostingTestVst2ToVst3, Vst2BankLoadsIntoTheVst3Module)
{
    juce::VSTPluginFormat vst2Format;
    juce::OwnedArray<juce::PluginDescription> found;
    vst2Format.findAllTypesForFile (found, vst2ModuleFile().getFullPathName());
    ASSERT_EQ (found.size(), 1);

    juce::String error;
    auto vst2 = vst2Format.createInstanceFromDescription (*found[0], 44100.0, 512, error);
    ASSERT_NE (vst2, nullptr) << error;

    vst2->setCurrentProgram (7);
    vst2->getParameters()[5]->setValueNotifyingHost (0.125f);

    // What a VST2 host saves: a bank file holding the effect's chunk.
    juce::MemoryBlock bank;
    // These bytes are handed unchanged to the VST3 module below.
    vst2->getStateInformation (bank);

    // The expected state comes from a processor given the same program and parameter value
    // directly.
    const auto expected = processorState ([] (YimCore& p)
    {
        p.setCurrentProgram (7);
        p.setParameter (5, 0.125f);
    });

    Vst3Module module;
    Vst3Instance vst3 (module);
    ASSERT_TRUE (vst3.isValid());

    // The VST3 module must accept the VST2 bank and end up in exactly the state the processor
    // itself would save.
    EXPECT_EQ (vst3.setState (bank), Steinberg::kResultTrue);
    EXPECT_EQ (vst3.getProcessorState(), expected);
}

} // namespace
} // namespace lumbra::plugintest
