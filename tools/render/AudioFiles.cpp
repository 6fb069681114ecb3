#include "AudioFiles.h"

#include "RenderError.h"

#include <cmath>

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
