// How much of an input lumbra-render reads: what the file holds, never what
// a header merely promises.  A header whose data size a streaming writer
// left as a placeholder is read to the end of the file; a file cut short of
// a real size is refused as damaged.

#include "RenderTestSupport.h"

#include <cstring>

namespace lumbra::render::test
{

namespace
{
    constexpr double sampleRate = 8000.0;
    constexpr int inputLength = 8000;   // one second

    /** The file's bytes with a little-endian 32-bit value put at offset. */
    void patchSize (juce::MemoryBlock& bytes, size_t offset, juce::uint32 value)
    {
        const auto littleEndian = juce::ByteOrder::swapIfBigEndian (value);
        bytes.copyFrom (&littleEndian, (int) offset, sizeof (littleEndian));
    }

    /** The offset of the first occurrence of a four-letter chunk name. */
    size_t findChunk (const juce::MemoryBlock& bytes, const char* name)
    {
        const auto* data = static_cast<const char*> (bytes.getData());

        for (size_t i = 0; i + 4 <= bytes.getSize(); ++i)
            if (std::memcmp (data + i, name, 4) == 0)
                return i;

        ADD_FAILURE() << "no " << name << " chunk";
        return 0;
    }

    enum class Damage
    {
        none,
        pipeSizes,       // RIFF and data sizes 0xFFFFFFFF, as a stream to a pipe leaves them
        pipeSizesSox,    // data size 0x7FFFF000 with a matching RIFF size
        zeroDataSize,    // data size 0 with the audio following it
        zeroSizeEmpty,   // data size 0 and nothing after it
        cutInHalf,       // the file ends halfway through the data it declares
    };

    struct WavInput
    {
        juce::MemoryBlock bytes;
        juce::AudioBuffer<float> samples;   // what the file holds
    };

    WavInput makeWav (const TemporaryFolder& folder, Damage damage)
    {
        const auto file = folder / "written.wav";
        writeAudioFile (file, Container::wav, 16, makeTestSignal (2, inputLength, 11), sampleRate);

        WavInput input { {}, readAudioFile (file).samples };
        file.loadFileAsData (input.bytes);

        const auto dataChunk = findChunk (input.bytes, "data");
        const auto dataStart = dataChunk + 8;

        switch (damage)
        {
            case Damage::none:
                break;

            case Damage::pipeSizes:
                patchSize (input.bytes, 4, 0xFFFFFFFFu);
                patchSize (input.bytes, dataChunk + 4, 0xFFFFFFFFu);
                break;

            case Damage::pipeSizesSox:
                patchSize (input.bytes, 4, 0x7FFFF000u + (juce::uint32) dataStart - 8);
                patchSize (input.bytes, dataChunk + 4, 0x7FFFF000u);
                break;

            case Damage::zeroDataSize:
                patchSize (input.bytes, dataChunk + 4, 0);
                break;

            case Damage::zeroSizeEmpty:
                patchSize (input.bytes, dataChunk + 4, 0);
                input.bytes.setSize (dataStart);
                input.samples.setSize (2, 0);
                break;

            case Damage::cutInHalf:
                input.bytes.setSize (dataStart + (input.bytes.getSize() - dataStart) / 2);
                break;
        }

        return input;
    }
} // namespace

TEST (InputLength, ReadsWhatTheFileHoldsWhateverTheHeaderSays)
{
    struct Case
    {
        const char* name;
        Damage damage;
    };

    const Case cases[] = {
        { "intact", Damage::none },
        { "pipe sizes 0xFFFFFFFF", Damage::pipeSizes },
        { "pipe size 0x7FFFF000", Damage::pipeSizesSox },
        { "data size 0 with audio after it", Damage::zeroDataSize },
        { "data size 0 and no audio", Damage::zeroSizeEmpty },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryFolder folder;
        const auto input = makeWav (folder, c.damage);
        ASSERT_TRUE ((folder / "in.wav").replaceWithData (input.bytes.getData(), input.bytes.getSize()));

        const auto run = runRender ({ pathOf (folder / "in.wav"), pathOf (folder / "out.wav"), "--float" });
        ASSERT_EQ (run.exitStatus, 0) << run.standardError;
        EXPECT_EQ (run.standardError, "");

        const auto output = readAudioFile (folder / "out.wav");
        EXPECT_EQ (output.samples.getNumSamples(), input.samples.getNumSamples());

        YimCore processor;
        EXPECT_TRUE (samplesMatch (output.samples, renderDirectly (processor, input.samples, sampleRate, 0), 0.0f));
    }
}

TEST (InputLength, AFileCutShortOfItsHeaderIsDamaged)
{
    struct Case
    {
        const char* name;
        Container container;
        int bitsPerSample;
        int bytesPerFrame;
    };

    const Case cases[] = {
        { "WAV, 16 bits", Container::wav, 16, 4 },
        { "WAV, float", Container::wav, 32, 8 },
        { "AIFF, 24 bits", Container::aiff, 24, 6 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryFolder folder;
        const auto written = folder / "written.audio";
        writeAudioFile (written, c.container, c.bitsPerSample, makeTestSignal (2, inputLength, 12), sampleRate);

        // The last half second is gone; the header still promises a second.
        juce::MemoryBlock bytes;
        written.loadFileAsData (bytes);
        bytes.setSize (bytes.getSize() - (size_t) (inputLength / 2 * c.bytesPerFrame));
        ASSERT_TRUE ((folder / "in.audio").replaceWithData (bytes.getData(), bytes.getSize()));
        ASSERT_TRUE ((folder / "out.wav").replaceWithText ("an earlier render"));

        const auto before = folder.snapshot();
        const auto run = runRender ({ pathOf (folder / "in.audio"), pathOf (folder / "out.wav") });

        EXPECT_EQ (run.exitStatus, 1);
        EXPECT_EQ (run.standardError.rfind ("lumbra-render: cannot read " + pathOf (folder / "in.audio") + ": it is cut short", 0), 0u)
            << run.standardError;
        EXPECT_EQ (run.standardError.find ('\n'), run.standardError.size() - 1) << "not one line: " << run.standardError;
        EXPECT_TRUE (folder.snapshot() == before) << "the files changed";
    }
}

TEST (InputLength, ACutOffStreamedWavHasNoSizeToFallShortOf)
{
    // A pipe writer stopped early: the placeholder size, half the audio.
    TemporaryFolder folder;
    auto input = makeWav (folder, Damage::pipeSizes);
    const auto dataStart = findChunk (input.bytes, "data") + 8;
    input.bytes.setSize (dataStart + (input.bytes.getSize() - dataStart) / 2);
    ASSERT_TRUE ((folder / "in.wav").replaceWithData (input.bytes.getData(), input.bytes.getSize()));

    const auto run = runRender ({ pathOf (folder / "in.wav"), pathOf (folder / "out.wav"), "--float" });
    ASSERT_EQ (run.exitStatus, 0) << run.standardError;
    EXPECT_EQ (readAudioFile (folder / "out.wav").samples.getNumSamples(), inputLength / 2);
}

} // namespace lumbra::render::test
