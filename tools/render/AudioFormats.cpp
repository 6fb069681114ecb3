// JUCE's audio file codecs (juce_audio_formats) for lumbra-render and its
// tests: WAV, AIFF and FLAC, with FLAC through the system's libFLAC
// (JUCE_USE_FLAC=1, JUCE_INCLUDE_FLAC_CODE=0, set for this library and its
// users).  Everything else of JUCE is in the one JUCE library this links,
// so nothing is compiled twice.
//
// JUCE's module file must be the first thing a translation unit includes;
// it makes its own preparations and then pulls in every codec.

#include <juce_audio_formats/juce_audio_formats.cpp>

#if ! JUCE_USE_FLAC || JUCE_INCLUDE_FLAC_CODE
 #error "lumbra_audio_formats reads and writes FLAC through the system's libFLAC"
#endif

#include "SampleDataLayout.h"

// Here, in the one translation unit that holds JUCE's readers: their header
// fields are public members of classes JUCE declares nowhere else.
std::optional<lumbra::render::SampleDataLayout> lumbra::render::sampleDataLayoutOf (const juce::AudioFormatReader& reader)
{
    if (const auto* wav = dynamic_cast<const juce::WavAudioFormatReader*> (&reader))
        return SampleDataLayout { wav->dataChunkStart, wav->bytesPerFrame, (juce::uint64) wav->dataLength, true };

    if (const auto* aiff = dynamic_cast<const juce::AiffAudioFormatReader*> (&reader))
        return SampleDataLayout { aiff->dataChunkStart, aiff->bytesPerFrame,
                                  (juce::uint64) aiff->lengthInSamples * (juce::uint64) juce::jmax (0, aiff->bytesPerFrame),
                                  false };

    return std::nullopt;
}
