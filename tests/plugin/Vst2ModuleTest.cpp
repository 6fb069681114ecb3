// lumbra-vst2 as a VST2 host sees it, without JUCE in between: the module
// is loaded with dlopen, its entry points are called with a host callback of
// the test's own and the effect is reached through its record and dispatcher.

#include "Vst2Host.h"

#include <cstring>

namespace lumbra::plugintest
{
namespace
{

// Packs four characters big-endian with the first character in the top byte, so fourCC ("ABCD") is
// 0x41424344; going through uint8_t first keeps bytes above 0x7F from sign-extending.
constexpr std::int32_t fourCC (const char (&text)[5])
{
    return (std::int32_t) (((std::uint32_t) (std::uint8_t) text[0] << 24) | ((std::uint32_t) (std::uint8_t) text[1] << 16)
                           | ((std::uint32_t) (std::uint8_t) text[2] << 8) | (std::uint32_t) (std::uint8_t) text[3]);
}

// Each test gets its own Vst2Module, so the module is loaded per test and its tracked effects are
// closed when the test ends.
class Vst2ModuleTest  : public ::testing::Test
{
protected:
    Vst2Module module;

    // Effects made here are opened and tracked by module; EXPECT_NE is non-fatal, so callers still
    // ASSERT on the result.
    Vst2Effect* effect()
    {
        auto* e = module.createEffect();
        EXPECT_NE (e, nullptr);
        return e;
    }
};

//==============================================================================
TEST_F (Vst2ModuleTest, BothEntryPointsBuildTheEffectRecord)
{
    for (const auto* entryPoint : { "VSTPluginMain", "main" })
    {
        SCOPED_TRACE (entryPoint);

        // Effects built straight from the entry point are not tracked by module, so this test
        // sends close itself.
        auto* entry = module.entryPoint (entryPoint);
        ASSERT_NE (entry, nullptr);

        auto* effect = entry (&Vst2Host::callback);
        ASSERT_NE (effect, nullptr);

        // Building the record must have queried the host's version, which the host recorded.
        EXPECT_TRUE (module.host.received (hostOpcode::version));
        EXPECT_EQ (effect->magic, 0x56737450);                  // VstP
        EXPECT_EQ (effect->numPrograms, 10);
        EXPECT_EQ (effect->numParams, 10);
        EXPECT_EQ (effect->numInputs, 2);
        EXPECT_EQ (effect->numOutputs, 2);
        EXPECT_EQ (effect->initialDelay, 0);
        EXPECT_EQ (effect->uniqueID, uniqueId);
        EXPECT_EQ (effect->version, versionCode);
        EXPECT_EQ ((std::int32_t) effect->flags, 0x31);         // editor, replacing, program chunks
        EXPECT_EQ (effect->process, nullptr);
        EXPECT_NE (effect->processReplacing, nullptr);
        EXPECT_NE (effect->processDoubleReplacing, nullptr);
        EXPECT_NE (effect->setParameter, nullptr);
        EXPECT_NE (effect->getParameter, nullptr);

        // Opening the effect sets the editor flag from the processor's answer.
        dispatch (effect, opcode::open);
        // open may clear the editor bit 0x01, leaving 0x30, when the processor reports no editor.
        EXPECT_EQ ((std::int32_t) effect->flags, processorHasEditor() ? 0x31 : 0x30);

        EXPECT_EQ (dispatch (effect, opcode::close), 1);
    }
}

TEST_F (Vst2ModuleTest, AHostWithoutAVersionGetsNoEffect)
{
    // The host now answers the version query with 0, and the entry point must then refuse to build
    // an effect.
    module.host.versionAnswer = 0;
    auto* entry = module.entryPoint ("VSTPluginMain");
    ASSERT_NE (entry, nullptr);

    EXPECT_EQ (entry (&Vst2Host::callback), nullptr);
}

//==============================================================================
TEST_F (Vst2ModuleTest, DispatcherAnswers)
{
    // A fresh processor supplies the expected texts, matching a freshly opened effect.
    YimCore processor;
    // Each text buffer is filled with this marker first, so a request that writes nothing leaves
    // it in place and one that writes replaces it.
    const auto untouched = "(untouched)";

    struct Case
    {
        const char* request;
        int opcode, index;
        vst2::VstIntPtr expected;
        juce::String text;          // what the request writes; untouched: nothing
    };

    // Index 10 is one past the ten programs and parameters, so those rows check that out-of-range
    // requests leave the buffer alone; rows expecting "" require the request to write an empty
    // string.
    const Case cases[] = {
        { "effGetEffectName",             45,  0, 1,           pluginName },
        { "effGetProductString",          48,  0, 1,           pluginName },
        { "effGetVendorString",           47,  0, 1,           vendorName },
        { "effGetVendorVersion",          49,  0, 131840,      untouched },
        { "effGetPlugCategory",           35,  0, 1,           untouched },
        { "effGetVstVersion",             58,  0, 2400,        untouched },
        { "effGetTailSize",               52,  0, 0x7FFFFFFF,  untouched },
        { "effGetNumMidiInputChannels",   78,  0, 16,          untouched },
        { "effGetNumMidiOutputChannels",  79,  0, 0,           untouched },
        { "effKeysRequired",              57,  0, 0,           untouched },
        { "effGetCurrentMidiProgram",     63,  0, -1,          untouched },
        { "effIdentify",                  22,  0, 0x4E764566,  untouched },
        { "effGetProgram",                 3,  0, 9,           untouched },
        { "effGetProgramName",             5,  0, 0,           processor.getProgramName (9) },
        { "effGetProgramNameIndexed 4",   29,  4, 1,           processor.getProgramName (4) },
        { "effGetProgramNameIndexed 10",  29, 10, 0,           untouched },
        { "effGetParamName 3",             8,  3, 0,           processor.getParameterName (3) },
        { "effGetParamName 0",             8,  0, 0,           "" },
        { "effGetParamName 10",            8, 10, 0,           untouched },
        { "effGetParamLabel 1",            6,  1, 0,           "" },
        { "effGetParamDisplay 2",          7,  2, 0,           processor.getParameterText (2) },
        { "effGetParamDisplay 10",         7, 10, 0,           untouched },
        { "effCanBeAutomated 0",          26,  0, 1,           untouched },
        { "effCanBeAutomated 9",          26,  9, 1,           untouched },
        { "effCanBeAutomated 10",         26, 10, 0,           untouched },
        { "effGetVu (not answered)",       9,  0, 0,           untouched },
        { "opcode 1000 (unknown)",      1000,  0, 0,           untouched },
    };

    auto* e = effect();
    ASSERT_NE (e, nullptr);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.request);

        char text[256];
        juce::String (untouched).copyToUTF8 (text, sizeof (text));

        // Every request is sent with value 0 and the text buffer as ptr, and the return value and
        // the buffer are checked separately.
        EXPECT_EQ (dispatch (e, c.opcode, c.index, 0, text), c.expected);
        EXPECT_EQ (juce::String::fromUTF8 (text), c.text);
    }

    // Text entry of values is refused.
    char value[] = "0.5";
    // The refusal answers 0, and parameter 1 must still hold a fresh processor's value.
    EXPECT_EQ (dispatch (e, opcode::string2Parameter, 1, 0, value), 0);
    EXPECT_EQ (e->getParameter (e, 1), processor.getParameter (1));
}

TEST_F (Vst2ModuleTest, CanDoAnswers)
{
    // 1 means yes, -1 no and 0 don't know; the empty query must answer 0.
    const std::pair<const char*, vst2::VstIntPtr> cases[] = {
        { "receiveVstEvents", 1 },      { "receiveVstMidiEvent", 1 },   { "receiveVstMidiEvents", 1 },
        { "sendVstEvents", -1 },        { "sendVstMidiEvent", -1 },     { "sendVstMidiEvents", -1 },
        { "receiveVstTimeInfo", 1 },    { "conformsToWindowRules", 1 }, { "supportsViewDpiScaling", 1 },
        { "bypass", 1 },                { "openCloseAnyThread", -1 },   { "MPE", 0 },
        { "hasCockosExtensions", (std::int32_t) 0xbeef0000 },           { "offline", 0 },
        { "", 0 },
    };

    auto* e = effect();
    ASSERT_NE (e, nullptr);

    for (const auto& [query, answer] : cases)
    {
        SCOPED_TRACE (query);
        EXPECT_EQ (dispatch (e, opcode::canDo, 0, 0, const_cast<char*> (query)), answer);
    }
}

TEST_F (Vst2ModuleTest, VendorSpecificRequests)
{
    const auto component = componentClassId();

    struct Case
    {
        const char* request;
        int index;
        vst2::VstIntPtr value;
        bool withBuffer;
        float opt;
        vst2::VstIntPtr expected;
        bool writesComponentId;
    };

    // Only the two FUID queries with a buffer write the 16 component bytes and answer 1. Without a
    // buffer or with another value, nothing is written and 0 is answered; PreS AeCs answers 1 but
    // writes nothing.
    const Case cases[] = {
        { "stCA FUID",            fourCC ("stCA"), fourCC ("FUID"), true,  0.0f, 1, true },
        { "stCa FUID",            fourCC ("stCa"), fourCC ("FUID"), true,  0.0f, 1, true },
        { "stCA FUID, no buffer", fourCC ("stCA"), fourCC ("FUID"), false, 0.0f, 0, false },
        { "stCA, another value",  fourCC ("stCA"), fourCC ("FUIE"), true,  0.0f, 0, false },
        { "PreS AeCs",            fourCC ("PreS"), fourCC ("AeCs"), true,  1.0f, 1, false },
        { "text of a value",      7,               1,               true,  0.5f, 0, false },
        { "anything else",        0,               0,               true,  0.0f, 0, false },
    };

    auto* e = effect();
    ASSERT_NE (e, nullptr);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.request);

        // The buffer starts zeroed, so bytes left untouched show as 32 '0' hex digits.
        std::uint8_t buffer[64] = {};
        EXPECT_EQ (dispatch (e, opcode::vendorSpecific, c.index, c.value, c.withBuffer ? buffer : nullptr, c.opt), c.expected);

        const auto expectedBytes = c.writesComponentId ? hexOf (component.data(), 16) : std::string (32, '0');
        EXPECT_EQ (hexOf (buffer, 16), expectedBytes);
    }
}

//==============================================================================
TEST_F (Vst2ModuleTest, ProgramsAndParametersReachTheProcessor)
{
    auto* e = effect();
    ASSERT_NE (e, nullptr);
    // Discards the requests made while creating the effect, so the automate check below sees only
    // what follows.
    module.host.takeRequests();

    EXPECT_EQ (dispatch (e, opcode::setProgram, 0, 3), 0);
    EXPECT_EQ (dispatch (e, opcode::getProgram), 3);
    EXPECT_EQ (dispatch (e, opcode::setProgram, 0, 10), 0);     // out of range: ignored
    EXPECT_EQ (dispatch (e, opcode::getProgram), 3);

    // A reference processor on program 3 gives the parameter values the effect must report after
    // the switch.
    YimCore reference;
    reference.setCurrentProgram (3);

    for (int index = 0; index < 10; ++index)
        EXPECT_EQ (e->getParameter (e, index), reference.getParameter (index)) << "parameter " << index;

    // Values pass unchanged, without clamping; indices of 10 and more are ignored.
    e->setParameter (e, 2, 0.7f);
    e->setParameter (e, 7, 1.5f);
    e->setParameter (e, 10, 0.3f);
    EXPECT_EQ (e->getParameter (e, 2), 0.7f);
    EXPECT_EQ (e->getParameter (e, 7), 1.5f);
    // Index 10 was ignored, so it reads back as 0.
    EXPECT_EQ (e->getParameter (e, 10), 0.0f);

    char newName[] = "Renamed";
    // setProgramName renames the current program, 3, which getProgramNameIndexed then reads back
    // by index.
    dispatch (e, opcode::setProgramName, 0, 0, newName);
    char name[64] = {};
    dispatch (e, opcode::getProgramNameIndexed, 3, 0, name);
    EXPECT_STREQ (name, "Renamed");

    // The host's own changes are not reported back to it.
    dispatchPendingMessages();

    // Once pending messages have run, no automate callback may have been sent for the parameters
    // set through setParameter.
    for (const auto& request : module.host.takeRequests())
        EXPECT_NE (request.opcode, hostOpcode::automate) << "parameter " << request.index;

    // The state holds the changes, as the processor's own state would.
    const auto expected = processorState ([] (YimCore& p)
    {
        p.setCurrentProgram (3);
        p.setParameter (2, 0.7f);
        p.setParameter (7, 1.5f);
        p.changeProgramName (3, "Renamed");
    });

    // The chunk must match, byte for byte, the state of a processor given the same changes in the
    // same order.
    EXPECT_EQ (getChunk (e), expected);
}

TEST_F (Vst2ModuleTest, ChunksCarryTheProcessorState)
{
    const auto change = [] (YimCore& p)
    {
        p.setCurrentProgram (5);
        p.setParameter (3, 0.25f);
    };

    auto* source = effect();
    ASSERT_NE (source, nullptr);
    dispatch (source, opcode::setProgram, 0, 5);
    source->setParameter (source, 3, 0.25f);

    const auto expected = processorState (change);
    const auto chunk = getChunk (source);
    EXPECT_EQ (chunk, expected);
    EXPECT_EQ (getChunk (source, 1), currentProgramState (change));   // current program only

    // A chunk loads into another effect; a request without data changes nothing.
    auto* target = effect();
    ASSERT_NE (target, nullptr);
    const auto fresh = getChunk (target);

    // A null pointer with a size and a real pointer with size 0 are both requests without data, so
    // the target's chunk must stay as it was.
    setChunk (target, nullptr, chunk.getSize());
    setChunk (target, chunk.getData(), 0);
    EXPECT_EQ (getChunk (target), fresh);

    // A real setChunk answers 0 here; afterwards the target reports the source's state and program
    // 5.
    EXPECT_EQ (dispatch (target, opcode::setChunk, 0, (vst2::VstIntPtr) chunk.getSize(), const_cast<void*> (chunk.getData())), 0);
    EXPECT_EQ (getChunk (target), expected);
    EXPECT_EQ (dispatch (target, opcode::getProgram), 5);
}

TEST_F (Vst2ModuleTest, ProgramChunksCarryTheCurrentProgramOnly)
{
    // A host saves program 3 of one effect as a program file ...
    auto* source = effect();
    ASSERT_NE (source, nullptr);
    dispatch (source, opcode::setProgram, 0, 3);
    source->setParameter (source, 3, 0.125f);
    char savedName[] = "Saved";
    dispatch (source, opcode::setProgramName, 0, 0, savedName);
    // Index 1 asks for the current program alone: program 3, with its changed parameter and name.
    const auto program = getChunk (source, 1);

    // ... and loads it onto program 5 of another, whose program 7 was edited.
    auto* target = effect();
    ASSERT_NE (target, nullptr);
    dispatch (target, opcode::setProgram, 0, 7);
    target->setParameter (target, 2, 0.9f);
    char editedName[] = "Edited";
    dispatch (target, opcode::setProgramName, 0, 0, editedName);
    // Switching to 5 after editing 7 leaves program 7's edits in the bank.
    dispatch (target, opcode::setProgram, 0, 5);

    // Index 1 loads the program block onto the current program, 5.
    setChunk (target, program.getData(), program.getSize(), 1);

    EXPECT_EQ (dispatch (target, opcode::getProgram), 5);

    // Parameters 1 to 9 are compared; the loop starts at 1.
    for (int index = 1; index < 10; ++index)
        EXPECT_EQ (target->getParameter (target, index), source->getParameter (source, index)) << "parameter " << index;

    // The expected state replays the target's edits on a processor, then copies program 3's bank
    // values onto program 5 for every parameter except 3, which already holds the source's 0.125.
    const auto expected = processorState ([] (YimCore& p)
    {
        p.setCurrentProgram (7);
        p.setParameter (2, 0.9f);
        p.changeProgramName (7, "Edited");
        p.setCurrentProgram (5);
        p.setParameter (3, 0.125f);
        p.changeProgramName (5, "Saved");

        // Program 3's values in place of program 5's.
        for (int index = 1; index < 10; ++index)
            if (index != 3)
                p.setParameter (index, p.programBank[3].getValue (index));
    });

    EXPECT_EQ (getChunk (target), expected);
}

TEST_F (Vst2ModuleTest, ProgramNamesTravelAsUtf8)
{
    struct Case
    {
        const char* description;
        const char* sent;
        const char* expected;   // UTF-8, as the effect gives names back
    };

    // Valid UTF-8 and ASCII pass unchanged. Bytes that aren't valid UTF-8 are read as Latin-1 and
    // re-encoded, so 0xE9 becomes C3 A9 and a lone C3 becomes C3 83.
    const Case cases[] = {
        { "UTF-8", "Caf\xc3\xa9 Plate", "Caf\xc3\xa9 Plate" },
        { "UTF-8, three bytes", "Plate \xe2\x84\x96" "1", "Plate \xe2\x84\x96" "1" },
        { "ASCII", "Plain Plate", "Plain Plate" },
        { "Latin-1, not UTF-8", "Caf\xe9", "Caf\xc3\xa9" },
        { "UTF-8 cut inside a character", "Caf\xc3", "Caf\xc3\x83" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);

        // Each case gets a new effect, so names from earlier cases don't carry over.
        auto* e = effect();
        ASSERT_NE (e, nullptr);
        dispatch (e, opcode::setProgram, 0, 4);

        char name[64] = {};
        // The last byte stays zero from the initialiser, so the name is always terminated.
        std::strncpy (name, c.sent, sizeof (name) - 1);
        dispatch (e, opcode::setProgramName, 0, 0, name);

        char current[64] = {};
        dispatch (e, opcode::getProgramName, 0, 0, current);
        EXPECT_STREQ (current, c.expected);

        // The state holds the name as the processor holds it, and a
        // restored effect gives it back the same.
        const auto expected = processorState ([&c] (YimCore& p)
        {
            p.setCurrentProgram (4);
            p.changeProgramName (4, juce::String::fromUTF8 (c.expected));
        });

        const auto chunk = getChunk (e);
        EXPECT_EQ (chunk, expected);

        // A third effect loads the chunk and must give the name back by index, which shows that
        // the state carries it.
        auto* restored = effect();
        ASSERT_NE (restored, nullptr);
        setChunk (restored, chunk.getData(), chunk.getSize());

        char indexed[64] = {};
        dispatch (restored, opcode::getProgramNameIndexed, 4, 0, indexed);
        EXPECT_STREQ (indexed, c.expected);
    }
}

//==============================================================================
TEST_F (Vst2ModuleTest, SpeakerArrangementsFollowTheProcessorsLayouts)
{
    constexpr int mono = 0, stereo = 1, surround51 = 15;

    struct Case
    {
        const char* layout;
        int inType, inChannels, outType, outChannels;
        vst2::VstIntPtr expected;
    };

    const Case cases[] = {
        { "stereo to stereo", stereo,     2, stereo,     2, 1 },
        { "mono to mono",     mono,       1, mono,       1, 1 },
        { "mono to stereo",   mono,       1, stereo,     2, 0 },
        { "stereo to mono",   stereo,     2, mono,       1, 0 },
        { "5.1 to 5.1",       surround51, 6, surround51, 6, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.layout);

        auto* e = effect();
        ASSERT_NE (e, nullptr);

        vst2::VstSpeakerArrangement in {}, out {};
        in.type = c.inType;
        in.numChannels = c.inChannels;
        out.type = c.outType;
        out.numChannels = c.outChannels;

        // The input arrangement goes as a pointer in value and the output arrangement in ptr; only
        // matching mono or stereo pairs are accepted with 1.
        EXPECT_EQ (dispatch (e, opcode::setSpeakerArrangement, 0, (vst2::VstIntPtr) &in, &out), c.expected);
        // Each case closes its effect, so the next case starts with a fresh one.
        module.close (e);
    }
}

TEST_F (Vst2ModuleTest, PinProperties)
{
    constexpr int active = 1, stereo = 2, useSpeaker = 4, stereoArrangement = 1;

    struct Case
    {
        int opcode, index;
        vst2::VstIntPtr expected;
        const char* label;
        int flags;
    };

    // Pin 0 on each side carries the stereo flag and pin 1 doesn't; input 2 doesn't exist, so it
    // answers 0 and leaves the label empty.
    const Case cases[] = {
        { opcode::getInputProperties,  0, 1, "Input L",  active | useSpeaker | stereo },
        { opcode::getInputProperties,  1, 1, "Input R",  active | useSpeaker },
        { opcode::getOutputProperties, 0, 1, "Output L", active | useSpeaker | stereo },
        { opcode::getOutputProperties, 1, 1, "Output R", active | useSpeaker },
        { opcode::getInputProperties,  2, 0, "",         0 },
    };

    auto* e = effect();
    ASSERT_NE (e, nullptr);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.opcode == opcode::getInputProperties ? "input " : "output ") + juce::String (c.index));

        vst2::VstPinProperties pin {};
        EXPECT_EQ (dispatch (e, c.opcode, c.index, 0, &pin), c.expected);
        EXPECT_STREQ (pin.label, c.label);

        // Short label, flags and arrangement are checked only for pins that exist.
        if (c.expected != 0)
        {
            EXPECT_STREQ (pin.shortLabel, c.label);     // eight characters at most
            EXPECT_EQ (pin.flags, c.flags);
            EXPECT_EQ (pin.arrangementType, stereoArrangement);
        }
    }
}

//==============================================================================
TEST_F (Vst2ModuleTest, ProcessingMatchesTheProcessor)
{
    // 12000 samples: at 48 kHz in blocks of 100 that is exactly 120 blocks; at 44100 Hz in blocks
    // of 512 it is 23 full blocks and a last one of 224.
    const auto input = makeNoise (2, 48000 / 4, 7);

    for (const auto& [sampleRate, blockSize] : { std::pair { 44100.0, 512 }, std::pair { 48000.0, 100 } })
    {
        SCOPED_TRACE (juce::String (sampleRate) + " Hz, blocks of " + juce::String (blockSize));

        auto* e = effect();
        ASSERT_NE (e, nullptr);

        const auto output = processWithEffect (e, input, sampleRate, blockSize);
        // differsFrom shows that the effect changed the signal, and identical shows it changed it
        // exactly as the processor does.
        EXPECT_TRUE (differsFrom (output, input));
        EXPECT_TRUE (identical (output, processDirectly (input, sampleRate, blockSize)));
    }
}

TEST_F (Vst2ModuleTest, BlocksLongerThanAnnouncedAreProcessedInPieces)
{
    // Hosts must not send more samples than effSetBlockSize announced.  One
    // that does, and passes one buffer for both outputs (so that JUCE's client
    // needs a temporary channel of twice the announced size), gets the block
    // processed in pieces and hears what short blocks would have given.
    const auto input = makeNoise (2, 48000 / 4, 5);

    for (const bool shared : { false, true })
    {
        // The reference takes blocks of the announced size. The other effect takes blocks of the
        // sent size while it has been told the announced one, so 12000 samples sent as 1025 arrive
        // as eleven blocks of 1025 and one of 725.
        for (const auto& [announced, sent] : { std::pair { 64, 8192 }, std::pair { 512, 1025 }, std::pair { 100, 333 } })
        {
            SCOPED_TRACE (juce::String (sent) + " samples after announcing " + juce::String (announced)
                          + (shared ? ", one output buffer" : ", separate output buffers"));

            auto* shortBlocks = effect();
            auto* longBlocks = effect();
            ASSERT_TRUE (shortBlocks != nullptr && longBlocks != nullptr);

            // Two fresh effects are used, so both outputs start from the same state.
            const auto expected = processWithEffect (shortBlocks, input, 48000.0, announced, 0, shared);
            EXPECT_TRUE (identical (processWithEffect (longBlocks, input, 48000.0, sent, announced, shared), expected));
        }
    }
}

TEST_F (Vst2ModuleTest, HostBypassPassesTheInput)
{
    const auto input = makeNoise (2, 4096, 11);

    auto* e = effect();
    ASSERT_NE (e, nullptr);

    // setBypass answers 1 both ways, and while bypassed the output must equal the input bit for
    // bit.
    EXPECT_EQ (dispatch (e, opcode::setBypass, 0, 1), 1);
    EXPECT_TRUE (identical (processWithEffect (e, input, 44100.0, 256), input));

    EXPECT_EQ (dispatch (e, opcode::setBypass, 0, 0), 1);
    EXPECT_TRUE (differsFrom (processWithEffect (e, input, 44100.0, 256), input));
}

TEST_F (Vst2ModuleTest, DoublePrecisionIsRefused)
{
    constexpr int precision64 = 1, canDoubleReplacing = 1 << 12;

    auto* e = effect();
    ASSERT_NE (e, nullptr);

    EXPECT_EQ (dispatch (e, opcode::setProcessPrecision, 0, precision64), 1);   // answered, but single precision stays
    EXPECT_EQ ((std::int32_t) e->flags & canDoubleReplacing, 0);

    dispatch (e, opcode::mainsChanged, 0, 1);
    EXPECT_EQ (dispatch (e, opcode::setProcessPrecision, 0, precision64), 0);   // not while processing
    dispatch (e, opcode::mainsChanged, 0, 0);

    const auto input = makeNoise (2, 2048, 3);
    // After both requests, processing still matches the single-precision processor at blocks of
    // 512.
    EXPECT_TRUE (identical (processWithEffect (e, input, 44100.0, 512), processDirectly (input, 44100.0, 512)));
}

} // namespace
} // namespace lumbra::plugintest
