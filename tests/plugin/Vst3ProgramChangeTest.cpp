// What a VST3 host reads after a program change: every parameter's new
// value, whether the program was chosen through the controller's "Program"
// parameter, through the "Program" parameter of a process call, or by a
// state the host hands back.  Seen through the raw interfaces (the values
// the controller answers, and what the host's component handler and the
// process call's output changes receive) and through JUCE's VST3 hosting.

#include "Vst3Host.h"

#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

namespace lumbra::plugintest
{
namespace
{

using namespace Steinberg;

constexpr Vst::ParamID programId = 0x70727374;   // "prst"

/** "Air Plate", a program whose values differ from those of the program a
    new instance starts with (9, "Gentle Plate"). */
constexpr int airPlate = 5;

/** The values of a program as the processor holds them once it is selected. */
std::array<float, YimCore::numParameters> valuesOfProgram (int program)
{
    YimCore processor;
    processor.setCurrentProgram (program);

    std::array<float, YimCore::numParameters> values {};

    for (int p = 0; p < YimCore::numParameters; ++p)
        values[(size_t) p] = processor.getParameter (p);

    return values;
}

/** The host's side of the controller's notifications. */
class RecordingComponentHandler  : public Vst::IComponentHandler
{
public:
    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (iid, Vst::IComponentHandler::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
        {
            addRef();
            *obj = this;
            return kResultOk;
        }

        *obj = nullptr;
        return kNoInterface;
    }

    LUMBRA_TEST_HOST_REFCOUNT

    tresult PLUGIN_API beginEdit (Vst::ParamID id) override
    {
        EXPECT_EQ (openGestures.count (id), 0u) << "beginEdit twice for ID " << id;
        openGestures.insert (id);
        return kResultOk;
    }

    tresult PLUGIN_API performEdit (Vst::ParamID id, Vst::ParamValue value) override
    {
        EXPECT_EQ (openGestures.count (id), 1u) << "performEdit outside a gesture for ID " << id;
        performed[id] = value;
        return kResultOk;
    }

    tresult PLUGIN_API endEdit (Vst::ParamID id) override
    {
        EXPECT_EQ (openGestures.erase (id), 1u) << "endEdit without beginEdit for ID " << id;
        return kResultOk;
    }

    /** JUCE's client asks for restarts from its message thread, which is a
        thread of the module's own while the host has attached no run loop. */
    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        restartFlags |= flags;
        return kResultOk;
    }

    /** Whether a restart with the flag has been asked for, waiting for it
        up to the given time (the request is posted). */
    bool wasAskedToRestart (int32 flag, int millisecondsToWait = 5000) const
    {
        for (int waited = 0; waited < millisecondsToWait && (restartFlags & flag) == 0; waited += 10)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));

        return (restartFlags & flag) != 0;
    }

    /** The last value performed for each parameter. */
    std::map<Vst::ParamID, Vst::ParamValue> performed;
    std::set<Vst::ParamID> openGestures;
    std::atomic<int32> restartFlags { 0 };
};

class Vst3ProgramChangeTest  : public ::testing::Test
{
protected:
    void SetUp() override
    {
        instance = std::make_unique<Vst3Instance> (module);
        ASSERT_TRUE (instance->isValid());
        ASSERT_EQ (instance->controller->setComponentHandler (&handler), kResultOk);
        ASSERT_NE (valuesOfProgram (airPlate), valuesOfProgram (9));
    }

    void TearDown() override
    {
        if (instance != nullptr && instance->controller != nullptr)
            instance->controller->setComponentHandler (nullptr);

        instance.reset();
    }

    Vst::ParamID idOf (int parameterIndex) const
    {
        Vst::ParameterInfo info {};
        EXPECT_EQ (instance->controller->getParameterInfo (parameterIndex, info), kResultTrue);
        return info.id;
    }

    /** What the controller answers for each processor parameter equals the program's values. */
    void expectControllerShows (int program)
    {
        const auto expected = valuesOfProgram (program);

        for (int p = 0; p < YimCore::numParameters; ++p)
            EXPECT_EQ (instance->controller->getParamNormalized (idOf (p)), (double) expected[(size_t) p])
                << "parameter " << p;
    }

    /** One process call on a thread of its own, as a host's audio thread
        (which is not JUCE's message thread); returns the last value of each
        of its output changes. */
    std::map<Vst::ParamID, double> processOnAudioThread (Vst3ParameterChanges* changes, double sampleRate = 44100.0)
    {
        Vst3ParameterChanges reported;
        std::thread audioThread ([&]
        {
            instance->process (makeNoise (2, 256, 3), sampleRate, 256, changes, &reported);
        });
        audioThread.join();
        return reported.lastValues();
    }

    /** Every processor parameter was reported with the program's value. */
    void expectReportedValuesOf (int program, const std::map<Vst::ParamID, double>& told)
    {
        const auto expected = valuesOfProgram (program);

        for (int p = 0; p < YimCore::numParameters; ++p)
        {
            const auto value = told.find (idOf (p));

            if (value == told.end())
                ADD_FAILURE() << "the host was not told parameter " << p;
            else
                EXPECT_EQ (value->second, (double) expected[(size_t) p]) << "parameter " << p;
        }
    }

    void handOutputChangesToController (const std::map<Vst::ParamID, double>& reported)
    {
        for (const auto& [id, value] : reported)
            instance->controller->setParamNormalized (id, value);
    }

    static int currentProgramOf (Vst3Instance& vst3)
    {
        const auto document = stateDocument (vst3.getProcessorState());
        return document != nullptr ? document->getIntAttribute ("curprogram", -1) : -1;
    }

    Vst3Module module;
    RecordingComponentHandler handler;
    std::unique_ptr<Vst3Instance> instance;
};

//==============================================================================
TEST_F (Vst3ProgramChangeTest, ProgramParameterOfTheControllerShowsTheNewValues)
{
    instance->controller->setParamNormalized (programId, airPlate / 9.0);
    EXPECT_EQ (currentProgramOf (*instance), airPlate);

    // At once, the controller answers the new values; the host is asked to
    // read them again (from the message loop, not inside the host's call).
    expectControllerShows (airPlate);
    EXPECT_EQ (instance->controller->getParamNormalized (programId), airPlate / 9.0);
    EXPECT_TRUE (handler.wasAskedToRestart (Vst::kParamValuesChanged))
        << "the host was not told to read the values again";

    // The processor's own reports come from a thread that is not JUCE's
    // message thread here (no editor, so no run loop from the host): they
    // reach the host as output parameter changes of the next process call.
    expectReportedValuesOf (airPlate, processOnAudioThread (nullptr));
}

TEST_F (Vst3ProgramChangeTest, ChoosingTheCurrentProgramAgainTellsTheHostNothing)
{
    instance->controller->setParamNormalized (programId, 1.0);   // program 9, as it was

    EXPECT_FALSE (handler.wasAskedToRestart (Vst::kParamValuesChanged, 300));
    EXPECT_TRUE (processOnAudioThread (nullptr).empty());
}

TEST_F (Vst3ProgramChangeTest, ProgramParameterOfAProcessCallSelectsAndReportsTheProgram)
{
    struct Case
    {
        double value;
        int selected;
    };

    // Mapped as the controller's program parameter maps a value (v x 10,
    // truncated, limited to 9).
    const Case cases[] = { { airPlate / 9.0, airPlate }, { 0.31, 3 }, { 1.0, 9 }, { 0.0, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);

        Vst3ParameterChanges changes;
        changes.add (programId, 0, c.value);

        const auto reported = processOnAudioThread (&changes);
        EXPECT_EQ (currentProgramOf (*instance), c.selected);
        expectReportedValuesOf (c.selected, reported);

        // The host hands the output changes to the controller, as the VST3
        // interfaces ask of hosts, and reads the values from there.
        handOutputChangesToController (reported);
        expectControllerShows (c.selected);
    }
}

TEST_F (Vst3ProgramChangeTest, ProgramValuesOutsideTheRangeSelectNothing)
{
    for (const double value : { -0.5, 1.5, std::numeric_limits<double>::quiet_NaN() })
    {
        Vst3ParameterChanges changes;
        changes.add (programId, 0, value);

        processOnAudioThread (&changes);
        EXPECT_EQ (currentProgramOf (*instance), 9) << value;
    }
}

TEST_F (Vst3ProgramChangeTest, StateLoadShowsTheNewValues)
{
    // The component's state with a processor state of program 5 inside,
    // handed to the component and then to the controller, as hosts restore.
    ASSERT_EQ (instance->setState (processorState ([] (YimCore& p) { p.setCurrentProgram (airPlate); })), kResultOk);

    expectControllerShows (airPlate);
    EXPECT_NE (handler.restartFlags & Vst::kParamValuesChanged, 0)
        << "the host was not told to read the values again";   // (within setComponentState)

    // The values were announced once, through the controller: the next
    // process call does not report them again.
    EXPECT_TRUE (processOnAudioThread (nullptr).empty());
}

TEST_F (Vst3ProgramChangeTest, StateLoadedAfterAProgramChoiceKeepsItsValues)
{
    // As Ardour reopens a session: it sets the program parameter, then
    // loads the stored state, whose program has been edited since.
    const auto edited = processorState ([] (YimCore& p)
    {
        p.setCurrentProgram (airPlate);
        p.setParameter (2, 0.7f);
    });

    instance->controller->setParamNormalized (programId, airPlate / 9.0);
    ASSERT_EQ (instance->setState (edited), kResultOk);

    // Nothing from before the state reaches the host afterwards ...
    const auto reported = processOnAudioThread (nullptr);
    EXPECT_EQ (reported.count (idOf (2)), 0u) << "a stale value of parameter 2 was reported";

    // ... so a host that hands the output changes to the controller keeps
    // the restored values.
    handOutputChangesToController (reported);
    EXPECT_EQ (instance->controller->getParamNormalized (idOf (2)), (double) 0.7f);
    EXPECT_EQ (instance->getProcessorState(), edited);
}

TEST_F (Vst3ProgramChangeTest, ReapplyingAfterARateChangeTellsTheHostNothing)
{
    const auto reported = processOnAudioThread (nullptr, 96000.0);

    EXPECT_TRUE (reported.empty());
    EXPECT_TRUE (handler.performed.empty());
    EXPECT_FALSE (handler.wasAskedToRestart (Vst::kParamValuesChanged, 300));
}

//==============================================================================
// The same through JUCE's hosting classes: the values a JUCE-based host
// reads from its parameter objects after choosing a program.
struct HostedFormat
{
    const char* name;
    std::function<std::unique_ptr<juce::AudioPluginFormat>()> create;
    std::function<juce::String()> path;
};

void PrintTo (const HostedFormat& format, std::ostream* os)   { *os << format.name; }

const HostedFormat hostedFormats[] = {
    { "VST3", [] { return std::make_unique<juce::VST3PluginFormat>(); },
      [] { return vst3BundleFolder().getFullPathName(); } },
    { "VST2", [] { return std::make_unique<juce::VSTPluginFormat>(); },
      [] { return vst2ModuleFile().getFullPathName(); } },
};

class HostedProgramChangeTest  : public ::testing::TestWithParam<HostedFormat>
{
protected:
    void SetUp() override
    {
        format = GetParam().create();
        juce::OwnedArray<juce::PluginDescription> descriptions;
        format->findAllTypesForFile (descriptions, GetParam().path());
        ASSERT_EQ (descriptions.size(), 1);
        instance = createHostedInstance (*format, *descriptions[0], 44100.0, 512);
        ASSERT_NE (instance, nullptr);
    }

    /** Once the host has served its messages, every parameter reads the
        program's value.  (A VST3 plug-in's request to read the values again
        comes from a thread of its own and is posted on to the host's message
        thread: served for a while, until the values arrive.) */
    void expectParametersShow (int program)
    {
        const auto expected = valuesOfProgram (program);
        const auto& parameters = instance->getParameters();

        const auto allArrived = [&]
        {
            for (int p = 0; p < YimCore::numParameters; ++p)
                if (parameters[p]->getValue() != expected[(size_t) p])
                    return false;

            return true;
        };

        for (int attempt = 0; attempt < 500 && ! allArrived(); ++attempt)
        {
            dispatchPendingMessages();
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }

        for (int p = 0; p < YimCore::numParameters; ++p)
            EXPECT_EQ (parameters[p]->getValue(), expected[(size_t) p]) << "parameter " << p;
    }

    std::unique_ptr<juce::AudioPluginFormat> format;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

TEST_P (HostedProgramChangeTest, ProgramChoiceShowsTheNewValues)
{
    for (const int program : { airPlate, 2, 9 })
    {
        SCOPED_TRACE (program);
        instance->setCurrentProgram (program);
        EXPECT_EQ (instance->getCurrentProgram(), program);
        expectParametersShow (program);
    }
}

TEST_P (HostedProgramChangeTest, StateLoadShowsTheNewValues)
{
    auto source = createHostedInstance (*format, instance->getPluginDescription(), 44100.0, 512);
    ASSERT_NE (source, nullptr);
    source->setCurrentProgram (airPlate);

    juce::MemoryBlock state;
    source->getStateInformation (state);
    instance->setStateInformation (state.getData(), (int) state.getSize());

    expectParametersShow (airPlate);
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedProgramChangeTest, ::testing::ValuesIn (hostedFormats),
                          [] (const auto& info) { return std::string (info.param.name); });

} // namespace
} // namespace lumbra::plugintest
