#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace lumbra::render
{

/** The kinds of file lumbra-render writes, told apart by the extension. */
enum class OutputContainer { wav, flac };

/** What the output file holds. */
struct OutputEncoding
{
    OutputContainer container;
    int bitsPerSample;
    bool isFloat;
};

/** The container OUT's extension asks for (".wav" or ".flac", any case).
    Throws RenderFailure for any other extension, and for FLAC with
    --float: FLAC has no float samples. */
OutputContainer outputContainerFor (const juce::File& output, bool floatRequested);

/** The output's encoding for an input: its bit depth where the container
    has it, else the nearest deeper one (FLAC stops at 24 bits).  Float
    input, --float and 32-bit integer input give 32-bit float WAV: JUCE's
    WAV writer stores 32-bit samples as float, and a float keeps every
    value the processor computes. */
OutputEncoding outputEncodingFor (OutputContainer container, const juce::AudioFormatReader& input, bool floatRequested);

/** Opens IN.  Throws RenderFailure, naming the file, when it is missing,
    unreadable, not WAV, AIFF or FLAC, or neither mono nor stereo. */
std::unique_ptr<juce::AudioFormatReader> openInput (const juce::File& input);

/** A stereo writer at sampleRate onto stream, which it owns.  Throws
    RenderFailure (naming output) when the codec refuses the combination,
    e.g. a rate FLAC cannot store. */
std::unique_ptr<juce::AudioFormatWriter> createWriter (const OutputEncoding& encoding,
                                                       std::unique_ptr<juce::OutputStream> stream,
                                                       double sampleRate,
                                                       const juce::File& output);

} // namespace lumbra::render
