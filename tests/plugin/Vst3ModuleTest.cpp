// lumbra-vst3 as a VST3 host sees it, without JUCE's hosting classes in
// between: the module is loaded with dlopen and reached through the VST3
// interfaces alone.

#include "Vst3Host.h"

#include <cstring>

namespace lumbra::plugintest
{
namespace
{

using namespace Steinberg;

// Turns a VST3 UTF-16 string (bus name, parameter title, units, program name) into a juce::String,
// so that each check can compare it with a plain literal or a YimCore name. Reading stops at the
// terminating zero.
juce::String toJuce (const Vst::TChar* text)
{
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
}

// Reads four bytes at offset as one big-endian value, the byte order that the VstW and CcnK
// headers use. The caller keeps offset + 4 inside the block.
std::uint32_t bigEndianAt (const juce::MemoryBlock& block, size_t offset)
{
    return juce::ByteOrder::bigEndianInt (static_cast<const char*> (block.getData()) + offset);
}

// Takes exactly four bytes at offset as text, for the four-character tags such as "VstW", "CcnK"
// and "FBCh". No terminating zero is needed.
juce::String fourCharsAt (const juce::MemoryBlock& block, size_t offset)
{
    return juce::String (static_cast<const char*> (block.getData()) + offset, 4);
}

/** The current program of a processor state block. */
int currentProgramOf (const juce::MemoryBlock& processorState)
{
    auto document = stateDocument (processorState);
    // -1 stands both for a block that stateDocument cannot parse (null) and for a missing
    // "curprogram" attribute. A test that expects a program in 0..9 therefore fails in either
    // case.
    return document != nullptr ? document->getIntAttribute ("curprogram", -1) : -1;
}

// These IDs are fixed, so tests send changes to them directly instead of looking them up by
// position with idAt.
constexpr Vst::ParamID bypassId = 10, programId = 0x70727374;   // "prst"
constexpr Vst::ParamID firstMidiCcId = 12;
// The MIDI controller parameters take one contiguous ID range: 16 channels times 130 controller
// numbers gives 2080 IDs, running from 12 to 2091.
constexpr int numMidiCcParameters = 16 * 130;

class Vst3ModuleTest  : public ::testing::Test
{
protected:
    Vst3Module module;

    // The check is EXPECT_TRUE rather than ASSERT_TRUE because a gtest ASSERT cannot return a
    // value. Each caller asserts isValid itself before it uses the instance.
    std::unique_ptr<Vst3Instance> makeInstance()
    {
        auto instance = std::make_unique<Vst3Instance> (module);
        EXPECT_TRUE (instance->isValid());
        return instance;
    }

    /** The ID the controller lists at a position (0-based). */
    static Vst::ParamID idAt (Vst::IEditController& controller, int position)
    {
        // The struct starts zero-initialised, so a failed call yields ID 0 instead of garbage
        // while the EXPECT records the failure.
        Vst::ParameterInfo info {};
        EXPECT_EQ (controller.getParameterInfo (position, info), kResultTrue);
        return info.id;
    }
};

//==============================================================================
TEST_F (Vst3ModuleTest, FactoryDescribesTheEffect)
{
    auto* factory = module.getFactory();
    ASSERT_NE (factory, nullptr);

    PFactoryInfo factoryInfo {};
    ASSERT_EQ (factory->getFactoryInfo (&factoryInfo), kResultOk);
    EXPECT_STREQ (factoryInfo.vendor, vendorName);
    EXPECT_STREQ (factoryInfo.url, "");
    EXPECT_STREQ (factoryInfo.email, "");
    EXPECT_EQ (factoryInfo.flags, 16);                          // Unicode names

    // getClassInfo2 needs IPluginFactory2, so the factory must offer it besides the base
    // interface.
    auto factory2 = Vst3Instance::query<IPluginFactory2> (factory);
    ASSERT_NE (factory2, nullptr);
    // There are exactly two classes, the audio component and its controller. Class index i is
    // checked against entry i of the table below, so the table's order must match the factory's.
    ASSERT_EQ (factory->countClasses(), 2);

    struct Expected
    {
        ClassId id;
        const char* category;
    };

    const Expected classes[] = {
        { componentClassId(),  "Audio Module Class" },
        { controllerClassId(), "Component Controller Class" },
    };

    for (int index = 0; index < 2; ++index)
    {
        SCOPED_TRACE (classes[index].category);

        PClassInfo2 info {};
        ASSERT_EQ (factory2->getClassInfo2 (index, &info), kResultOk);
        // Class IDs are compared as hex strings so that a mismatch prints readably.
        EXPECT_EQ (hexOf (info.cid, 16), hexOf (classes[index].id.data(), 16));
        EXPECT_STREQ (info.category, classes[index].category);
        EXPECT_STREQ (info.name, pluginName);
        // 0x7FFFFFFF is the VST3 value for "many instances": the class sets no limit on how many
        // may be created.
        EXPECT_EQ (info.cardinality, 0x7FFFFFFF);
        EXPECT_EQ (info.classFlags, 0u);
        EXPECT_STREQ (info.subCategories, "Fx");
        EXPECT_STREQ (info.vendor, vendorName);
        EXPECT_STREQ (info.version, versionString);
        EXPECT_STREQ (info.sdkVersion, "VST 3.6.13");
    }

    // The factory is made once; later calls hand out the same one.
    auto* getPluginFactory = module.getLibrary().findFunction<IPluginFactory*()> ("GetPluginFactory");
    // Each GetPluginFactory call hands out one more reference to the same object, so the extra one
    // is released at once.
    auto* again = getPluginFactory();
    EXPECT_EQ (again, factory);
    again->release();

    // Entry and exit calls are counted and always answered with true.
    auto* moduleEntry = module.getLibrary().findFunction<bool (void*)> ("ModuleEntry");
    auto* moduleExit = module.getLibrary().findFunction<bool()> ("ModuleExit");
    // The module is passed its own library handle. The ModuleEntry is paired with the ModuleExit
    // below, so the count the module keeps ends where it began.
    EXPECT_TRUE (moduleEntry (module.getLibrary().getHandle()));
    EXPECT_TRUE (moduleExit());
}

TEST_F (Vst3ModuleTest, ComponentAndControllerOfferTheirInterfaces)
{
    auto instance = makeInstance();
    ASSERT_TRUE (instance->isValid());

    TUID controllerId {};
    // The component must name the same controller class that the factory lists second.
    ASSERT_EQ (instance->component->getControllerClassId (controllerId), kResultTrue);
    EXPECT_EQ (hexOf (controllerId, 16), hexOf (controllerClassId().data(), 16));

    // A successful queryInterface adds a reference, so offers releases it at once. A call that
    // answers kResultOk but leaves the pointer null counts as not offered.
    const auto offers = [] (FUnknown* object, const TUID iid)
    {
        void* result = nullptr;

        if (object->queryInterface (iid, &result) != kResultOk || result == nullptr)
            return false;

        static_cast<FUnknown*> (result)->release();
        return true;
    };

    EXPECT_TRUE (offers (instance->component, Vst::IComponent::iid));
    EXPECT_TRUE (offers (instance->component, Vst::IAudioProcessor::iid));
    EXPECT_TRUE (offers (instance->component, Vst::IUnitInfo::iid));
    EXPECT_TRUE (offers (instance->component, Vst::IConnectionPoint::iid));

    // The private interface that lets the controller reach the component's
    // processor: 01 01 AB AB AB CD EF 01, then WEMO and LMB1.
    juce::MemoryBlock privateId;
    // The 16 raw bytes are built from hex, and getData then serves as the TUID argument.
    privateId.loadFromHexString ("0101ABABABCDEF0157454D4F4C4D4231");
    EXPECT_TRUE (offers (instance->component, static_cast<const char*> (privateId.getData())));

    EXPECT_TRUE (offers (instance->controller, Vst::IEditController::iid));
    EXPECT_TRUE (offers (instance->controller, Vst::IEditController2::iid));
    EXPECT_TRUE (offers (instance->controller, Vst::IMidiMapping::iid));
    EXPECT_TRUE (offers (instance->controller, Vst::IUnitInfo::iid));
    EXPECT_TRUE (offers (instance->controller, Vst::ChannelContext::IInfoListener::iid));
    EXPECT_TRUE (offers (instance->controller, Vst::IConnectionPoint::iid));
}

//==============================================================================
TEST_F (Vst3ModuleTest, Buses)
{
    auto instance = makeInstance();
    ASSERT_TRUE (instance->isValid());
    auto& component = *instance->component;

    // There is one audio input, one audio output, one event input and no event output. The checks
    // at the end confirm that a bus that does not exist is refused.
    EXPECT_EQ (component.getBusCount (Vst::kAudio, Vst::kInput), 1);
    EXPECT_EQ (component.getBusCount (Vst::kAudio, Vst::kOutput), 1);
    EXPECT_EQ (component.getBusCount (Vst::kEvent, Vst::kInput), 1);
    EXPECT_EQ (component.getBusCount (Vst::kEvent, Vst::kOutput), 0);

    struct Case
    {
        Vst::MediaType media;
        Vst::BusDirection direction;
        const char* name;
        int32 channels;
    };

    // The event bus reports 16 channels, one for each MIDI channel, matching the 16 channels of
    // MIDI controller parameters.
    const Case cases[] = {
        { Vst::kAudio, Vst::kInput,  "Input",      2 },
        { Vst::kAudio, Vst::kOutput, "Output",     2 },
        { Vst::kEvent, Vst::kInput,  "MIDI Input", 16 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        Vst::BusInfo info {};
        ASSERT_EQ (component.getBusInfo (c.media, c.direction, 0, info), kResultTrue);
        EXPECT_EQ (info.mediaType, c.media);
        EXPECT_EQ (info.direction, c.direction);
        EXPECT_EQ (toJuce (info.name), c.name);
        EXPECT_EQ (info.channelCount, c.channels);
        EXPECT_EQ (info.busType, Vst::kMain);
        EXPECT_EQ (info.flags, (uint32) Vst::BusInfo::kDefaultActive);
    }

    Vst::BusInfo none {};
    EXPECT_EQ (component.getBusInfo (Vst::kEvent, Vst::kOutput, 0, none), kResultFalse);
    // Only bus index 0 exists in each direction, so index 1 must be refused.
    EXPECT_EQ (component.getBusInfo (Vst::kAudio, Vst::kInput, 1, none), kResultFalse);
}

TEST_F (Vst3ModuleTest, BusArrangementsFollowTheProcessorsLayouts)
{
    using namespace Vst::SpeakerArr;

    // Each case gives the proposed in/out arrangement, the answer expected, and the arrangement
    // the buses must report afterwards, whether or not the proposal was accepted.
    struct Case
    {
        const char* layout;
        Vst::SpeakerArrangement in, out;
        tresult expected;
        Vst::SpeakerArrangement inAfter, outAfter;
    };

    // A refused proposal leaves the buses at the supported layout nearest to
    // it (JUCE 7.0.5 applies that one): stereo to mono ends as mono to mono.
    const Case cases[] = {
        { "stereo to stereo", kStereo, kStereo, kResultTrue,  kStereo, kStereo },
        { "mono to mono",     kMono,   kMono,   kResultTrue,  kMono,   kMono },
        { "mono to stereo",   kMono,   kStereo, kResultFalse, kStereo, kStereo },
        { "stereo to mono",   kStereo, kMono,   kResultFalse, kMono,   kMono },
        { "5.1 to 5.1",       k51,     k51,     kResultFalse, kStereo, kStereo },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.layout);

        // A fresh instance for each case keeps an arrangement accepted earlier from carrying into
        // the next proposal.
        auto instance = makeInstance();
        ASSERT_TRUE (instance->isValid());

        // The values are copied because setBusArrangements takes non-const pointers.
        auto in = c.in, out = c.out;
        EXPECT_EQ (instance->processor->setBusArrangements (&in, 1, &out, 1), c.expected);

        // Both values start at 0, so a failed getBusArrangement shows up as a mismatch rather than
        // passing by chance.
        Vst::SpeakerArrangement nowIn = 0, nowOut = 0;
        instance->processor->getBusArrangement (Vst::kInput, 0, nowIn);
        instance->processor->getBusArrangement (Vst::kOutput, 0, nowOut);
        EXPECT_EQ (nowIn, c.inAfter);
        EXPECT_EQ (nowOut, c.outAfter);
    }
}

TEST_F (Vst3ModuleTest, SampleSizeLatencyAndTail)
{
    auto instance = makeInstance();
    ASSERT_TRUE (instance->isValid());
    auto& processor = *instance->processor;

    EXPECT_EQ (processor.canProcessSampleSize (Vst::kSample32), kResultTrue);
    // Only 32-bit samples are offered.
    EXPECT_EQ (processor.canProcessSampleSize (Vst::kSample64), kResultFalse);
    EXPECT_EQ (processor.getLatencySamples(), 0u);
    EXPECT_EQ (processor.getTailSamples(), Vst::kInfiniteTail);

    Vst::ProcessSetup doublePrecision { Vst::kRealtime, Vst::kSample64, 512, 48000.0 };
    // A 64-bit setup is refused, in line with canProcessSampleSize above.
    EXPECT_EQ (processor.setupProcessing (doublePrecision), kResultFalse);

    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, 512, 48000.0 };
    EXPECT_EQ (processor.setupProcessing (setup), kResultTrue);
    EXPECT_EQ (processor.getTailSamples(), Vst::kInfiniteTail);

    Vst::ProcessSetup noRate { Vst::kRealtime, Vst::kSample32, 512, 0.0 };
    EXPECT_EQ (processor.setupProcessing (noRate), kResultTrue);
    // The tail reported depends on the sample rate last set up: with a rate of 0 it drops from
    // kInfiniteTail to kNoTail.
    EXPECT_EQ (processor.getTailSamples(), Vst::kNoTail);
}

//==============================================================================
TEST_F (Vst3ModuleTest, ParameterList)
{
    auto instance = makeInstance();
    ASSERT_TRUE (instance->isValid());
    auto& controller = *instance->controller;

    // A YimCore made directly serves as the reference for names and defaults.
    YimCore processor;
    // 10 processor parameters, then bypass and program, then 2080 MIDI controller parameters: 2092
    // in all.
    ASSERT_EQ (controller.getParameterCount(), 10 + 2 + numMidiCcParameters);

    for (int32 position = 0; position < controller.getParameterCount(); ++position)
    {
        Vst::ParameterInfo info {};
        ASSERT_EQ (controller.getParameterInfo (position, info), kResultTrue);
        SCOPED_TRACE ("position " + std::to_string (position + 1) + ": " + toJuce (info.title).toStdString());

        EXPECT_EQ (toJuce (info.units), "");
        EXPECT_EQ (info.unitId, Vst::kRootUnitId);

        // Positions map as follows: 0 is the unused one, 1..9 are processor parameters, 10 is
        // bypass, 11 is program, and 12 onwards is the MIDI controller block.
        if (position == 0)
        {
            // The parameter without effect is named for what it is and kept
            // out of the host's automation lists.
            EXPECT_EQ (toJuce (info.title), "unused");
            EXPECT_EQ (toJuce (info.shortTitle), "unused");
            EXPECT_EQ (info.stepCount, 0);
            EXPECT_EQ (info.defaultNormalizedValue, (double) processor.getParameterDefaultValue (position));
            EXPECT_EQ (info.flags, 0);
            EXPECT_EQ (info.id, expectedVst3ParameterId (position));
        }
        else if (position < 10)
        {
            const auto name = processor.getParameterName (position);
            EXPECT_EQ (toJuce (info.title), name);
            // The short title is the name cut to its first 8 characters.
            EXPECT_EQ (toJuce (info.shortTitle), name.substring (0, 8));
            EXPECT_EQ (info.stepCount, 0);
            EXPECT_EQ (info.defaultNormalizedValue, (double) processor.getParameterDefaultValue (position));
            EXPECT_EQ (info.flags, Vst::ParameterInfo::kCanAutomate);
            EXPECT_EQ (info.id, expectedVst3ParameterId (position));
        }
        else if (position == 10)
        {
            EXPECT_EQ (toJuce (info.title), "Bypass");
            EXPECT_EQ (toJuce (info.shortTitle), "Bypass");
            EXPECT_EQ (info.stepCount, 1);
            EXPECT_EQ (info.defaultNormalizedValue, 0.0);
            EXPECT_EQ (info.flags, Vst::ParameterInfo::kCanAutomate | Vst::ParameterInfo::kIsBypass);
            EXPECT_EQ (info.id, bypassId);
        }
        else if (position == 11)
        {
            EXPECT_EQ (toJuce (info.title), "Program");
            EXPECT_EQ (toJuce (info.shortTitle), "Program");
            EXPECT_EQ (info.stepCount, 9);
            EXPECT_EQ (info.defaultNormalizedValue, 1.0);           // program 9 of 0..9
            EXPECT_EQ (info.flags, Vst::ParameterInfo::kCanAutomate | Vst::ParameterInfo::kIsProgramChange);
            EXPECT_EQ (info.id, programId);
        }
        else
        {
            // For example, position 143 gives block 131, which is channel 1, controller 1, with
            // title "MIDI CC 1|1" and ID 12 + 131 = 143. In this block the ID equals the position.
            const auto block = position - 12, channel = block / 130, controllerNumber = block % 130;
            EXPECT_EQ (toJuce (info.title), "MIDI CC " + juce::String (channel) + "|" + juce::String (controllerNumber));
            EXPECT_EQ (info.stepCount, 0);
            EXPECT_EQ (info.defaultNormalizedValue, 0.0);
            EXPECT_EQ (info.flags, 0);
            EXPECT_EQ (info.id, firstMidiCcId + (Vst::ParamID) block);
        }
    }
}

TEST_F (Vst3ModuleTest, EveryParameterIdNamesOneParameter)
{
    auto instance = makeInstance();
    ASSERT_TRUE (instance->isValid());
    auto& controller = *instance->controller;

    std::map<Vst::ParamID, int> positionOfId;

    for (int32 position = 0; position < controller.getParameterCount(); ++position)
    {
        const auto id = idAt (controller, position);
        // emplace keeps an entry that is already there. On a duplicate, entry->second is therefore
        // the earlier position, which the message reports.
        const auto [entry, isNew] = positionOfId.emplace (id, position);
        EXPECT_TRUE (isNew) << "ID " << id << " names the parameters at positions "
                            << entry->second + 1 << " and " << position + 1;
    }

    // The processor's parameters lie outside the MIDI controller block, at
    // IDs that hosts store with automation and so must never change.
    for (int position = 0; position < 10; ++position)
    {
        const auto id = idAt (controller, position);
        // The IDs are 3520..3529, above 2091 where the MIDI block ends. The next check still
        // states that rule on its own, with its own message.
        EXPECT_EQ (id, Vst::ParamID (3520 + position));
        EXPECT_FALSE (id >= firstMidiCcId && id < firstMidiCcId + numMidiCcParameters)
            << "parameter " << position << " has ID " << id << ", inside the MIDI controller block";
    }
}

TEST_F (Vst3ModuleTest, MidiMappingNamesTheControllerParameters)
{
    auto instance = makeInstance();
    ASSERT_TRUE (instance->isValid());

    auto mapping = Vst3Instance::query<Vst::IMidiMapping> (instance->controller);
    ASSERT_NE (mapping, nullptr);

    // Bus 3 does not exist, yet the mapping answers it the same as bus 0: the ID depends only on
    // channel and controller number.
    for (const int32 bus : { 0, 3 })
    {
        for (int16 channel = 0; channel < 16; ++channel)
        {
            for (Vst::CtrlNumber number = 0; number < 130; ++number)
            {
                Vst::ParamID id = 0;
                ASSERT_EQ (mapping->getMidiControllerAssignment (bus, channel, number, id), kResultTrue);
                // For example, channel 2, controller 7 maps to 12 + 130 × 2 + 7 = 279.
                ASSERT_EQ (id, firstMidiCcId + (Vst::ParamID) (130 * channel + number))
                    << "bus " << bus << ", channel " << channel << ", controller " << number;
            }
        }
    }
}

TEST_F (Vst3ModuleTest, UnitAndProgramList)
{
    auto instance = makeInstance();
    ASSERT_TRUE (instance->isValid());

    auto units = Vst3Instance::query<Vst::IUnitInfo> (instance->controller);
    ASSERT_NE (units, nullptr);

    ASSERT_EQ (units->getUnitCount(), 1);
    Vst::UnitInfo unit {};
    ASSERT_EQ (units->getUnitInfo (0, unit), kResultTrue);
    EXPECT_EQ (unit.id, Vst::kRootUnitId);
    EXPECT_EQ (unit.parentUnitId, Vst::kNoParentUnitId);
    EXPECT_EQ (toJuce (unit.name), "Root Unit");
    // The root unit carries the program list, whose ID equals programId.
    EXPECT_EQ (unit.programListId, (Vst::ProgramListID) programId);   // JUCE 7.0.5 attaches the list

    ASSERT_EQ (units->getProgramListCount(), 1);
    Vst::ProgramListInfo list {};
    ASSERT_EQ (units->getProgramListInfo (0, list), kResultTrue);
    EXPECT_EQ (list.id, (Vst::ProgramListID) programId);
    EXPECT_EQ (toJuce (list.name), "Factory Presets");
    EXPECT_EQ (list.programCount, 10);

    YimCore processor;

    // Each of the 10 program names must match YimCore's name at the same index.
    for (int32 index = 0; index < 10; ++index)
    {
        Vst::String128 name {};
        ASSERT_EQ (units->getProgramName (list.id, index, name), kResultTrue);
        EXPECT_EQ (toJuce (name), processor.getProgramName (index));
    }
}

//==============================================================================
TEST_F (Vst3ModuleTest, ProgramParameterSelectsPrograms)
{
    struct Case
    {
        double value;
        int selected, named;
    };

    // JUCE 7.0.5 selects the program v x 10, truncated and limited to 9, and
    // names a value after the program v x 9, rounded: 0.5 selects program 5
    // but reads as program 4.
    const Case cases[] = { { 1.0, 9, 9 }, { 0.95, 9, 9 }, { 0.5, 5, 4 }, { 0.31, 3, 3 }, { 0.0, 0, 0 } };

    YimCore processor;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);

        auto instance = makeInstance();
        ASSERT_TRUE (instance->isValid());

        // Setting the parameter on the controller alone is enough: the processor state reads back
        // the new program without any process call. For example, 0.31 gives 3.1, which truncates
        // to program 3.
        instance->controller->setParamNormalized (programId, c.value);
        EXPECT_EQ (currentProgramOf (instance->getProcessorState()), c.selected);

        Vst::String128 text {};
        // The text is asked for the same value. For 0.31 it names program 3, since 0.31 × 9 = 2.79
        // rounds to 3.
        EXPECT_EQ (instance->controller->getParamStringByValue (programId, c.value, text), kResultTrue);
        EXPECT_EQ (toJuce (text), processor.getProgramName (c.named));
    }
}

TEST_F (Vst3ModuleTest, ParameterChangesReachTheProcessor)
{
    auto instance = makeInstance();
    ASSERT_TRUE (instance->isValid());

    // The parameter is found by its position, 2, rather than by a fixed ID.
    const auto wetId = idAt (*instance->controller, 2);

    Vst3ParameterChanges changes, reported;
    changes.add (wetId, 0, 0.25);
    changes.add (wetId, 10, 0.75);     // the last point of a queue counts

    const auto input = makeNoise (2, 1024, 5);
    // 1024 samples are processed in blocks of 256. Points the module sends back to the host are
    // collected in reported.
    instance->process (input, 44100.0, 256, &changes, &reported);

    // The expected state comes from a YimCore whose parameter 2 was set to 0.75 directly, so the
    // first point at 0.25 must leave no trace.
    EXPECT_EQ (instance->getProcessorState(), processorState ([] (YimCore& p) { p.setParameter (2, 0.75f); }));
    EXPECT_EQ (reported.lastValues().count (wetId), 0u) << "a change from the host is reported back to it";

    // Text: the current value's, whatever value is asked about; no text entry.
    Vst::String128 text {};
    EXPECT_EQ (instance->controller->getParamStringByValue (wetId, 0.1, text), kResultTrue);
    // 0.1 is asked about, yet the text is "0.75", the current value to 2 decimals.
    EXPECT_EQ (toJuce (text), juce::String (0.75f, 2));

    Vst::ParamValue parsed = 0;
    Vst::String128 entry {};
    // sizeof (entry) is the buffer size in bytes, which is the limit copyToUTF16 takes.
    juce::String ("0.5").copyToUTF16 (reinterpret_cast<juce::CharPointer_UTF16::CharType*> (entry), sizeof (entry));
    // Any answer other than kResultTrue passes, since no text entry is offered.
    EXPECT_NE (instance->controller->getParamValueByString (wetId, entry, parsed), kResultTrue);
}

//==============================================================================
TEST_F (Vst3ModuleTest, StateLayout)
{
    auto instance = makeInstance();
    ASSERT_TRUE (instance->isValid());

    // One instance serves both passes. Bypass is switched on by a process call between them, so
    // the second state reflects that change.
    for (const bool bypassed : { false, true })
    {
        SCOPED_TRACE (bypassed ? "bypassed" : "not bypassed");

        if (bypassed)
        {
            Vst3ParameterChanges changes;
            changes.add (bypassId, 0, 1.0);
            instance->process (makeNoise (2, 64, 1), 44100.0, 64, &changes);
        }

        const auto state = instance->getState();
        const auto processor = processorState();
        const auto trailer = jucePrivateTrailer (bypassed);
        // The chunk is the processor state followed by the trailer, whose content depends on the
        // bypass flag.
        const auto chunkSize = processor.getSize() + trailer.getSize();

        ASSERT_EQ (state.getSize(), vstWHeaderSize + bankBlockSize + chunkSize);

        EXPECT_EQ (fourCharsAt (state, 0), "VstW");
        EXPECT_EQ (bigEndianAt (state, 4), 8u);
        EXPECT_EQ (bigEndianAt (state, 8), 1u);
        // The word at offset 12 follows the host bypass.
        EXPECT_EQ (bigEndianAt (state, 12), bypassed ? 1u : 0u);
        EXPECT_EQ (fourCharsAt (state, 16), "CcnK");
        // The CcnK tag sits at 16 and its size field at 20. Everything from 24 on counts: 152
        // header bytes up to 176, then the chunk.
        EXPECT_EQ (bigEndianAt (state, 20), 152 + chunkSize);
        EXPECT_EQ (fourCharsAt (state, 24), "FBCh");
        EXPECT_EQ (bigEndianAt (state, 28), 2u);
        EXPECT_EQ (fourCharsAt (state, 32), "LMB1");
        EXPECT_EQ (bigEndianAt (state, 36), (std::uint32_t) versionCode);
        EXPECT_EQ (bigEndianAt (state, 40), 0u);
        EXPECT_EQ (bigEndianAt (state, 44), 0u);

        // Bytes 48 to 171, 124 in all, are zero. This matches the writeRepeatedByte (0, 124) in
        // the bank built below.
        for (size_t offset = 48; offset < 172; ++offset)
            ASSERT_EQ (static_cast<const char*> (state.getData())[offset], 0) << "byte " << offset;

        // The chunk length is stored at 172 and the chunk starts at 176, running to the end of the
        // state.
        EXPECT_EQ (bigEndianAt (state, 172), chunkSize);

        juce::MemoryBlock chunk (processor);
        chunk.append (trailer.getData(), trailer.getSize());
        EXPECT_EQ (juce::MemoryBlock (static_cast<const char*> (state.getData()) + 176, chunkSize), chunk);
    }
}

TEST_F (Vst3ModuleTest, StateRoundTripKeepsProgramsAndBypass)
{
    auto source = makeInstance();
    ASSERT_TRUE (source->isValid());

    // 0.31 × 10 = 3.1, which truncates to program 3.
    source->controller->setParamNormalized (programId, 0.31);         // program 3
    Vst3ParameterChanges changes;
    changes.add (idAt (*source->controller, 4), 0, 0.125);
    changes.add (bypassId, 0, 1.0);
    source->process (makeNoise (2, 64, 1), 44100.0, 64, &changes);

    const auto state = source->getState();

    auto target = makeInstance();
    ASSERT_TRUE (target->isValid());
    EXPECT_EQ (target->setState (state), kResultTrue);

    // The state read back must be byte-identical, so program, parameter and bypass all survive the
    // round trip.
    EXPECT_EQ (target->getState(), state);
    EXPECT_EQ (target->controller->getParamNormalized (bypassId), 1.0);

    const auto input = makeNoise (2, 2048, 9);
    // The restored bypass is in effect on the very first block, so the output equals the input.
    EXPECT_TRUE (identical (target->process (input, 44100.0, 512), input));
}

TEST_F (Vst3ModuleTest, StateReaderTakesVst2BanksPresetFilesAndBareBlocks)
{
    const auto processor = processorState ([] (YimCore& p)
    {
        p.setCurrentProgram (6);
        p.setParameter (1, 0.625f);
        p.changeProgramName (6, "Loaded");
    });

    // All VST2 bank and VstW header fields are written big-endian through this helper.
    const auto bigEndian = [] (juce::MemoryOutputStream& out, std::uint32_t value) { out.writeIntBigEndian ((int) value); };

    // A VST2 bank block, as lumbra-vst2's host saves a bank file.
    juce::MemoryOutputStream bank;
    bank.write ("CcnK", 4);
    // The size counts everything after this field: 152 header bytes plus the processor state, as
    // in StateLayout.
    bigEndian (bank, (std::uint32_t) (152 + processor.getSize()));
    bank.write ("FBCh", 4);
    bigEndian (bank, 2);
    bigEndian (bank, (std::uint32_t) uniqueId);
    bigEndian (bank, (std::uint32_t) versionCode);
    bigEndian (bank, 0);
    bigEndian (bank, 0);
    bank.writeRepeatedByte (0, 124);
    // This field sits at bank offset 156, and the processor state follows at 160.
    bigEndian (bank, (std::uint32_t) processor.getSize());
    bank << processor;

    // The same wrapped as a VstW block, in a VST3 preset file's "Comp" chunk.
    juce::MemoryOutputStream vstW;
    vstW.write ("VstW", 4);
    bigEndian (vstW, 8);
    bigEndian (vstW, 1);
    // This last header word is the bypass flag, here 0, at the offset StateLayout checks against
    // the host bypass.
    bigEndian (vstW, 0);
    vstW << bank.getMemoryBlock();

    juce::MemoryOutputStream preset;
    // The preset header is 48 bytes: a 4-byte tag, a 4-byte version, a 32-character class ID in
    // hex and an 8-byte offset of the chunk list.
    const auto header = 48;
    preset.write ("VST3", 4);
    preset.writeInt (1);
    preset.write (hexOf (componentClassId().data(), 16).data(), 32);
    preset.writeInt64 ((juce::int64) (header + vstW.getDataSize()));        // where the chunk list is
    preset << vstW.getMemoryBlock();
    preset.write ("List", 4);
    preset.writeInt (1);
    preset.write ("Comp", 4);
    preset.writeInt64 (header);
    // The single "Comp" entry gives the VstW block's offset (48) and length within the file.
    preset.writeInt64 ((juce::int64) vstW.getDataSize());

    // Each of the four forms must yield the same processor state once read.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "bare processor state", processor },
        { "VST2 bank block",      bank.getMemoryBlock() },
        { "VstW block",           vstW.getMemoryBlock() },
        { "VST3 preset file",     preset.getMemoryBlock() },
    };

    for (const auto& [form, block] : cases)
    {
        SCOPED_TRACE (form);

        auto instance = makeInstance();
        ASSERT_TRUE (instance->isValid());

        EXPECT_EQ (instance->setState (block), kResultTrue);
        EXPECT_EQ (instance->getProcessorState(), processor);
    }
}

TEST_F (Vst3ModuleTest, ShortOrForeignStatesGoWholeToTheProcessor)
{
    // The processor takes data it cannot read as no state at all: it keeps
    // its bank and makes program 0 current.
    const juce::MemoryBlock cases[] = {
        juce::MemoryBlock ("0123456789", 10),                  // shorter than JUCE's trailer
        juce::MemoryBlock ("tail: JUCEPrivateData", 21),       // ends like a trailer, too short to be one
        juce::MemoryBlock (juce::String ("not a state block at all, but long enough").toRawUTF8(), 42),
    };

    for (const auto& block : cases)
    {
        SCOPED_TRACE (block.toString().toStdString());

        auto instance = makeInstance();
        ASSERT_TRUE (instance->isValid());

        EXPECT_EQ (instance->setState (block), kResultTrue);
        // The expected state is what YimCore makes of the same bytes, so the module must hand them
        // over unchanged.
        EXPECT_EQ (instance->getProcessorState(), processorState ([&block] (YimCore& p)
        {
            p.setStateInformation (block.getData(), (int) block.getSize());
        }));
    }

    auto instance = makeInstance();
    ASSERT_TRUE (instance->isValid());
    // Null streams are refused with kInvalidArgument for both reading and writing state.
    EXPECT_EQ (instance->component->setState (nullptr), kInvalidArgument);
    EXPECT_EQ (instance->component->getState (nullptr), kInvalidArgument);
}

//==============================================================================
TEST_F (Vst3ModuleTest, ProcessingMatchesTheProcessor)
{
    // A quarter second at 48 kHz is 12000 samples: 120 blocks of 100, or 23 full blocks of 512 and
    // a partial one of 224.
    const auto input = makeNoise (2, 48000 / 4, 7);

    for (const auto& [sampleRate, blockSize] : { std::pair { 44100.0, 512 }, std::pair { 48000.0, 100 } })
    {
        SCOPED_TRACE (juce::String (sampleRate) + " Hz, blocks of " + juce::String (blockSize));

        auto instance = makeInstance();
        ASSERT_TRUE (instance->isValid());

        const auto output = instance->process (input, sampleRate, blockSize);
        EXPECT_TRUE (differsFrom (output, input));
        // The output must match YimCore processing the same input directly at the same rate and
        // block size, sample for sample.
        EXPECT_TRUE (identical (output, processDirectly (input, sampleRate, blockSize)));
    }
}

TEST_F (Vst3ModuleTest, BlocksLongerThanAnnouncedAreProcessedInPieces)
{
    // Hosts must not send more samples than setupProcessing announced; one
    // that does gets its block processed in pieces, never written past the
    // client's buffers, and hears what it would have heard in short blocks.
    const auto input = makeNoise (2, 48000 / 4, 5);

    // The cases range from one sample over (513) to sixteen times over (8192), plus a count that
    // is not a multiple of the announced size.
    for (const auto& [announced, sent] : { std::pair { 512, 8192 }, std::pair { 512, 1024 }, std::pair { 512, 513 }, std::pair { 64, 1000 } })
    {
        SCOPED_TRACE (juce::String (sent) + " samples after announcing " + juce::String (announced));

        auto instance = makeInstance();
        ASSERT_TRUE (instance->isValid());

        // The announced size is passed as the maximum block size. For example, 1000 samples after
        // announcing 64 must give what 15 blocks of 64 and one of 40 give.
        const auto output = instance->process (input, 48000.0, sent, nullptr, nullptr, nullptr, announced);
        EXPECT_TRUE (identical (output, processDirectly (input, 48000.0, announced)));
    }
}

TEST_F (Vst3ModuleTest, HostBypassPassesTheInput)
{
    const auto input = makeNoise (2, 4096, 11);

    auto instance = makeInstance();
    ASSERT_TRUE (instance->isValid());

    Vst3ParameterChanges bypass;
    bypass.add (bypassId, 0, 1.0);
    // With bypass on, the output is the input unchanged.
    EXPECT_TRUE (identical (instance->process (input, 44100.0, 256, &bypass), input));

    Vst3ParameterChanges active;
    active.add (bypassId, 0, 0.0);
    // On the same instance, bypass set back to 0 makes processing audible again.
    EXPECT_TRUE (differsFrom (instance->process (input, 44100.0, 256, &active), input));
}

} // namespace
} // namespace lumbra::plugintest
