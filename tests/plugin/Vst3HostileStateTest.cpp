// State blocks crafted to mislead lumbra-vst3's state reader: lengths and
// offsets that point outside the block, blocks cut short inside a header,
// size fields that would wrap.  Each comes from a project file as a host
// hands it over; the module must refuse it (or, where the block is simply not
// one of the known forms, pass it whole to the processor, which cannot read
// it either) and keep the instance exactly as it was.  Under the
// AddressSanitizer build a read outside the block fails the test as well.

#include "Vst3Host.h"

#include <cstring>

namespace lumbra::plugintest
{
namespace
{

using namespace Steinberg;

constexpr Vst::ParamID programId = 0x70727374;   // "prst"

void putBigEndian (juce::MemoryBlock& block, size_t offset, std::uint32_t value)
{
    const auto bigEndian = juce::ByteOrder::swapIfLittleEndian (value);
    block.copyFrom (&bigEndian, (int) offset, sizeof (bigEndian));
}

void putLittleEndian64 (juce::MemoryBlock& block, size_t offset, std::uint64_t value)
{
    const auto littleEndian = juce::ByteOrder::swapIfBigEndian (value);
    block.copyFrom (&littleEndian, (int) offset, sizeof (littleEndian));
}

juce::MemoryBlock firstBytes (const juce::MemoryBlock& block, size_t count)
{
    return { block.getData(), juce::jmin (count, block.getSize()) };
}

juce::MemoryBlock withoutFirstBytes (const juce::MemoryBlock& block, size_t count)
{
    return { static_cast<const char*> (block.getData()) + count, block.getSize() - count };
}

/** A VST3 preset file around a VstW block, with its chunk list after it:
    one "Comp" entry that points at the VstW block. */
juce::MemoryBlock presetFileAround (const juce::MemoryBlock& vstW)
{
    constexpr int headerSize = 48;
    juce::MemoryOutputStream preset;
    preset.write ("VST3", 4);
    preset.writeInt (1);
    preset.write (hexOf (componentClassId().data(), 16).data(), 32);
    preset.writeInt64 ((juce::int64) (headerSize + vstW.getSize()));
    preset << vstW;
    preset.write ("List", 4);
    preset.writeInt (1);
    preset.write ("Comp", 4);
    preset.writeInt64 (headerSize);
    preset.writeInt64 ((juce::int64) vstW.getSize());
    return preset.getMemoryBlock();
}

/** A stream that hands its bytes over a few at a time, as some hosts do. */
class TrickleStream  : public Vst3Stream
{
public:
    using Vst3Stream::Vst3Stream;

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        return Vst3Stream::read (buffer, juce::jmin (numBytes, (int32) 7), numBytesRead);
    }
};

class Vst3HostileStateTest  : public ::testing::Test
{
protected:
    Vst3Module module;

    /** An instance whose state differs from a new one's: program 3 current
        and host bypass on, so that any reset would show. */
    std::unique_ptr<Vst3Instance> makeEditedInstance()
    {
        auto instance = std::make_unique<Vst3Instance> (module);
        EXPECT_TRUE (instance->isValid());

        instance->controller->setParamNormalized (programId, 3.0 / 9.0);
        Vst3ParameterChanges changes;
        changes.add (programId, 0, 3.0 / 9.0);
        changes.add (10, 0, 1.0);   // bypass
        instance->process (makeNoise (2, 64, 1), 44100.0, 64, &changes);
        return instance;
    }

    /** The state of a new instance, as a host stores it. */
    juce::MemoryBlock validState()
    {
        Vst3Instance instance (module);
        EXPECT_TRUE (instance.isValid());
        return instance.getState();
    }
};

//==============================================================================
TEST_F (Vst3HostileStateTest, BlocksThatPointOutsideThemselvesAreRefused)
{
    const auto state = validState();
    const auto bank = withoutFirstBytes (state, vstWHeaderSize);
    const auto trailerSizeOffset = state.getSize() - 15 - 8;

    auto vstWLengthPastEnd = state;
    putBigEndian (vstWLengthPastEnd, 4, 0x7FFFFFF0);

    auto vstWLengthWrapping = state;
    putBigEndian (vstWLengthWrapping, 4, 0xFFFFFFF0);

    auto bankChunkSizeNegative = bank;
    putBigEndian (bankChunkSizeNegative, 156, 0x80000000);

    auto trailerSizeHuge = state;
    putLittleEndian64 (trailerSizeHuge, trailerSizeOffset, 0xFFFFFFFFFFFFFF00ull);

    // One byte more private data than the chunk can hold.
    auto trailerSizeOneTooMany = state;
    putLittleEndian64 (trailerSizeOneTooMany, trailerSizeOffset, bank.getSize() - 160 - 15 - 8 - 8 + 1);

    auto presetWithBadVstW = presetFileAround (withoutFirstBytes (state, 0));
    putBigEndian (presetWithBadVstW, 48 + 4, 0x7FFFFFF0);

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "VstW header length past the end",        vstWLengthPastEnd },
        { "VstW header length wrapping below 0",    vstWLengthWrapping },
        { "VstW, 4 bytes",                          juce::MemoryBlock ("VstW", 4) },
        { "VstW, 7 bytes",                          firstBytes (state, 7) },
        { "VstW cut inside the bank header",        firstBytes (state, vstWHeaderSize + 100) },
        { "CcnK, 4 bytes",                          juce::MemoryBlock ("CcnK", 4) },
        { "CcnK, 10 bytes",                         firstBytes (bank, 10) },
        { "CcnK shorter than its header",           firstBytes (bank, 159) },
        { "CcnK with a negative chunk size",        bankChunkSizeNegative },
        { "JUCE trailer size wrapping",             trailerSizeHuge },
        { "JUCE trailer one byte too large",        trailerSizeOneTooMany },
        { "preset file with a broken VstW chunk",   presetWithBadVstW },
    };

    for (const auto& [form, block] : cases)
    {
        SCOPED_TRACE (form);

        auto instance = makeEditedInstance();
        ASSERT_TRUE (instance->isValid());
        const auto before = instance->getState();

        EXPECT_EQ (instance->setState (block), kResultFalse);
        EXPECT_EQ (instance->getState(), before);
    }
}

TEST_F (Vst3HostileStateTest, PresetFilesWithAChunkListOutsideAreTakenWhole)
{
    // Such a block is no preset file; taken whole, it reaches the processor,
    // which finds no state in it and changes nothing.
    const auto preset = presetFileAround (validState());
    const auto listOffset = preset.getSize() - 28;

    auto listPastEnd = preset;
    putLittleEndian64 (listPastEnd, 40, 0x7FFFFFF0);

    auto listNegative = preset;
    putLittleEndian64 (listNegative, 40, 0xFFFFFFF0);

    auto listHeaderCut = firstBytes (preset, listOffset + 6);

    auto entryChunkPastEnd = preset;
    putLittleEndian64 (entryChunkPastEnd, listOffset + 12, 0x7FFFFFFFFFFFFFF0ull);

    auto entryChunkNegative = preset;
    putLittleEndian64 (entryChunkNegative, listOffset + 12, 0xFFFFFFFFFFFFFFF0ull);

    auto entryCountHuge = preset;
    putBigEndian (entryCountHuge, listOffset + 4, 0xFFFFFF7F);   // little-endian 0x7FFFFFFF

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "chunk list past the end",       listPastEnd },
        { "chunk list at a negative offset", listNegative },
        { "chunk list cut short",          listHeaderCut },
        { "chunk past the end",            entryChunkPastEnd },
        { "chunk at a negative offset",    entryChunkNegative },
        { "more entries than the list holds", entryCountHuge },
    };

    for (const auto& [form, block] : cases)
    {
        SCOPED_TRACE (form);

        auto instance = makeEditedInstance();
        ASSERT_TRUE (instance->isValid());
        const auto before = instance->getState();

        instance->setState (block);
        EXPECT_EQ (instance->getState(), before);
    }
}

TEST_F (Vst3HostileStateTest, AStreamHandedOverInPiecesLoadsWhole)
{
    auto source = makeEditedInstance();
    ASSERT_TRUE (source->isValid());
    const auto state = source->getState();

    Vst3Instance target (module);
    ASSERT_TRUE (target.isValid());

    TrickleStream stream (state);
    EXPECT_EQ (target.component->setState (&stream), kResultTrue);
    EXPECT_EQ (target.getState(), state);
}

} // namespace
} // namespace lumbra::plugintest
