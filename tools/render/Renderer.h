#pragma once

#include "DecayWatch.h"
#include "OutputFile.h"
#include "ProgressBar.h"
#include "RenderOptions.h"

#include <YimCore.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>

namespace lumbra::render
{

/** What one render reads and writes. */
struct RenderJob
{
    juce::AudioFormatReader& input;
    juce::String inputName;              // for messages
    juce::AudioFormatWriter& writer;
    OutputFile& output;                  // for the reason a write failed
    TailLength tail;
    bool writesIntegers;                 // the output clips samples beyond full scale
};

/** Runs the input, and then the tail's silence, through the processor in
    blocks of blockSize, always in stereo: a mono input is given to both
    input channels, as a host feeds a mono source into a stereo insert.

    The processor is prepared at the input's sample rate here; it must
    already hold its state, program and parameters.  It starts as a
    running instance would be at that moment: with its dry level already
    at its setting, not fading in from silence as a new engine does. */
class Renderer
{
public:
    static constexpr int blockSize = 512;

    /** An automatic tail ends once the output over this window ... */
    static constexpr double decayWindowSeconds = 0.1;
    /** ... stays below this level. */
    static constexpr float decayThresholdDecibels = -90.0f;

    Renderer (YimCore& processor, const RenderJob& job, ProgressBar& progress);

    /** Renders everything; throws RenderFailure when a read or write fails. */
    void render();

    /** Samples of silence a fixed tail adds at sampleRate (0 for the others). */
    static juce::int64 fixedTailLength (const TailLength& tail, double sampleRate);

    /** Samples (of either channel) beyond full scale that an integer
        output had to clip; 0 for a float output, which keeps them. */
    juce::int64 getNumClippedSamples() const noexcept  { return numClippedSamples; }

    /** Builds the processor's engine for the rate it was prepared at and
        brings its dry level to the current setting at once. */
    static void startWithSettledDryLevel (YimCore& processor);

private:
    void renderInput();
    void renderSilence (juce::int64 numSamples);
    void renderUntilDecayed (juce::int64 longestTail);
    void processAndWrite (int numSamples);
    void countClippedSamples (const juce::AudioBuffer<float>& samples, int numSamples) noexcept;

    YimCore& processor;
    const RenderJob& job;
    ProgressBar& progress;

    juce::AudioBuffer<float> block { 2, blockSize };
    juce::MidiBuffer noMidi;
    std::optional<DecayWatch> decayWatch;
    juce::int64 samplesRendered = 0;
    juce::int64 numClippedSamples = 0;
};

} // namespace lumbra::render
