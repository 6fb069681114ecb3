#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>

namespace lumbra::render
{

/** Where an uncompressed file (WAV or AIFF) keeps its samples, as JUCE's
    reader found them in the header: the byte offset of the first frame,
    the bytes one frame takes, and the length of the sample data the
    header gives.  JUCE's readers trust that length and hand out silence
    for whatever the file does not hold; this lets the caller check. */
struct SampleDataLayout
{
    juce::int64 dataStart = 0;
    int bytesPerFrame = 0;
    juce::uint64 declaredBytes = 0;
    bool isWav = false;
};

/** The layout behind reader when it is JUCE's WAV or AIFF reader, else
    nothing (FLAC, which checks its own frames). */
std::optional<SampleDataLayout> sampleDataLayoutOf (const juce::AudioFormatReader& reader);

} // namespace lumbra::render
