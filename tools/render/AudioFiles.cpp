#include "AudioFiles.h"

#include "RenderError.h"
#include "SampleDataLayout.h"

#include <cmath>
#include <sys/stat.h>

namespace lumbra::render
{

namespace
{
    /** The nearest depth at or above bits among those offered, or the
        deepest one offered when none is that deep. */
    int nearestDepthAtLeast (int bits, std::initializer_list<int> offered)
    {
        for (const int depth : offered)
            if (depth >= bits)
                return depth;

        return *std::prev (offered.end());
    }

    juce::String describe (const juce::File& file)
    {
        return file.getFullPathName();
    }

    /** "44100", or "44100.5" for the rare rate that is not whole. */
    juce::String describeRate (double sampleRate)
    {
        if (sampleRate == std::floor (sampleRate) && std::abs (sampleRate) < 1.0e15)
            return juce::String ((juce::int64) sampleRate);

        return juce::String (sampleRate, 2);
    }

    /** Data sizes a writer leaves in the header when it cannot go back to
        fill in the real one: streaming to a pipe, or stopped early.  0 as
        well when audio follows, but see isEmptyDataChunk(). */
    bool isPlaceholderSize (juce::uint64 declaredBytes)
    {
        return declaredBytes == 0xFFFFFFFFu || declaredBytes == 0x7FFFF000u || declaredBytes == 0;
    }

    /** The size of file when it is a regular file (a pipe or device has
        no size to trust). */
    std::optional<juce::int64> regularFileSize (const juce::File& file)
    {
        struct stat status {};

        if (::stat (file.getFullPathName().toRawUTF8(), &status) != 0 || ! S_ISREG (status.st_mode))
            return std::nullopt;

        return (juce::int64) status.st_size;
    }

    /** A data chunk of size 0 that really is empty: the file ends there, or
        another chunk follows (a four-letter printable name and a length
        that fits in the file), rather than the audio of a writer that never
        came back to fill in the size. */
    bool isEmptyDataChunk (const juce::File& file, juce::int64 dataStart, juce::int64 fileSize)
    {
        constexpr int chunkHeaderSize = 8;

        if (fileSize - dataStart < chunkHeaderSize)
            return true;

        juce::FileInputStream stream (file);
        char header[chunkHeaderSize] {};

        if (stream.failedToOpen() || ! stream.setPosition (dataStart) || stream.read (header, chunkHeaderSize) != chunkHeaderSize)
            return true;

        for (int i = 0; i < 4; ++i)
            if (header[i] < 0x20 || header[i] > 0x7e)
                return false;

        const auto length = juce::ByteOrder::littleEndianInt (header + 4);
        return dataStart + chunkHeaderSize + (juce::int64) length <= fileSize;
    }

    /** Holds the reader to the frames the file really holds.  A size the
        writer left as a placeholder is taken as "to the end of the file";
        any other size the file falls short of means it was cut off, which
        is reported rather than padded with silence. */
    void fitLengthToFile (juce::AudioFormatReader& reader, const juce::File& file, const juce::String& cannotRead)
    {
        const auto layout = sampleDataLayoutOf (reader);
        const auto fileSize = regularFileSize (file);

        if (! layout.has_value() || layout->bytesPerFrame <= 0 || ! fileSize.has_value())
            return;

        const auto framesHeld = juce::jmax ((juce::int64) 0, *fileSize - layout->dataStart) / layout->bytesPerFrame;

        if (layout->isWav && isPlaceholderSize (layout->declaredBytes))
        {
            if (layout->declaredBytes != 0 || ! isEmptyDataChunk (file, layout->dataStart, *fileSize))
                reader.lengthInSamples = framesHeld;

            return;
        }

        if (reader.lengthInSamples > framesHeld)
            throw RenderFailure (cannotRead + "it is cut short: its header promises "
                                 + juce::String (reader.lengthInSamples) + " sample frames, the file holds "
                                 + juce::String (framesHeld));
    }
} // namespace

OutputContainer outputContainerFor (const juce::File& output, bool floatRequested)
{
    const auto extension = output.getFileExtension();

    if (extension.equalsIgnoreCase (".wav"))
        return OutputContainer::wav;

    if (extension.equalsIgnoreCase (".flac"))
    {
        if (floatRequested)
            throw RenderFailure ("--float needs a .wav output: FLAC cannot hold float samples");

        return OutputContainer::flac;
    }

    throw RenderFailure ("cannot write " + describe (output) + ": the output must end in .wav or .flac");
}

OutputEncoding outputEncodingFor (OutputContainer container, const juce::AudioFormatReader& input, bool floatRequested)
{
    const int inputBits = (int) input.bitsPerSample;

    if (container == OutputContainer::flac)
        return { container, nearestDepthAtLeast (input.usesFloatingPointData ? 24 : inputBits, { 16, 24 }), false };

    if (floatRequested || input.usesFloatingPointData || inputBits > 24)
        return { container, 32, true };

    return { container, nearestDepthAtLeast (inputBits, { 8, 16, 24 }), false };
}

std::unique_ptr<juce::AudioFormatReader> openInput (const juce::File& input)
{
    const auto cannotRead = "cannot read " + describe (input) + ": ";

    if (input.isDirectory())
        throw RenderFailure (cannotRead + "it is a directory");

    auto stream = std::make_unique<juce::FileInputStream> (input);

    if (stream->failedToOpen())
        throw RenderFailure (cannotRead + stream->getStatus().getErrorMessage());

    juce::AudioFormatManager formats;
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    formats.registerFormat (new juce::FlacAudioFormat(), false);

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));

    if (reader == nullptr)
        throw RenderFailure (cannotRead + "not a WAV, AIFF or FLAC file");

    if (! (reader->sampleRate > 0.0))
        throw RenderFailure (cannotRead + "its header gives no sample rate");

    if (reader->numChannels != 1 && reader->numChannels != 2)
        throw RenderFailure (cannotRead + "it has " + juce::String (reader->numChannels)
                             + " channels; lumbra-render takes mono or stereo input");

    fitLengthToFile (*reader, input, cannotRead);
    return reader;
}

std::unique_ptr<juce::AudioFormatWriter> createWriter (const OutputEncoding& encoding,
                                                       std::unique_ptr<juce::OutputStream> stream,
                                                       double sampleRate,
                                                       const juce::File& output)
{
    std::unique_ptr<juce::AudioFormat> format;

    if (encoding.container == OutputContainer::flac)
        format = std::make_unique<juce::FlacAudioFormat>();
    else
        format = std::make_unique<juce::WavAudioFormat>();

    // The writer owns the stream once it exists; until then it is ours.
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), sampleRate, 2,
                                                                              encoding.bitsPerSample, {}, 0));

    if (writer == nullptr)
        throw RenderFailure ("cannot write " + describe (output) + ": " + format->getFormatName() + " cannot hold "
                             + juce::String (encoding.bitsPerSample) + "-bit stereo at " + describeRate (sampleRate) + " Hz");

    stream.release();
    return writer;
}

} // namespace lumbra::render
