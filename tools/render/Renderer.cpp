#include "Renderer.h"

#include "RenderError.h"

#include <cmath>

namespace lumbra::render
{

Renderer::Renderer (YimCore& processorToRun, const RenderJob& jobToDo, ProgressBar& progressToShow)
    : processor (processorToRun), job (jobToDo), progress (progressToShow)
{
    const double sampleRate = job.input.sampleRate;

    // YimCore follows the rate it is told through setRateAndBufferSizeDetails
    // (as a host's prepare call sets it), from the first block on.
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    startWithSettledDryLevel (processor);

    if (job.tail.mode == TailLength::Mode::automatic)
        decayWatch.emplace ((int) std::lround (decayWindowSeconds * sampleRate),
                            juce::Decibels::decibelsToGain (decayThresholdDecibels));
}

juce::int64 Renderer::fixedTailLength (const TailLength& tail, double sampleRate)
{
    if (tail.mode != TailLength::Mode::fixed)
        return 0;

    return (juce::int64) std::llround (tail.seconds * sampleRate);
}

void Renderer::startWithSettledDryLevel (YimCore& processor)
{
    // A processor may build its engine for the host's rate only with its
    // first block; an empty one gets that done without producing audio.
    juce::AudioBuffer<float> noSamples (2, 0);
    juce::MidiBuffer noMidi;
    processor.processBlock (noSamples, noMidi);

    // A new engine fades the dry signal in from silence over some 20 ms.
    // In a host the plug-in has long been running when an export starts;
    // a render starts the same way, or it would soften every attack at
    // time 0.  Only this program's engine is touched: the plug-in's own
    // start is unchanged.
    auto& engine = *processor.engine;
    engine.drySmoother.value = engine.dryLevel.load (std::memory_order_relaxed);
}

void Renderer::render()
{
    const double sampleRate = job.input.sampleRate;

    renderInput();

    switch (job.tail.mode)
    {
        case TailLength::Mode::fixed:
            renderSilence (fixedTailLength (job.tail, sampleRate));
            break;

        case TailLength::Mode::automatic:
            renderUntilDecayed ((juce::int64) std::llround (TailLength::automaticLimitSeconds * sampleRate));
            break;

        case TailLength::Mode::none:
            break;
    }

    processor.releaseResources();
    progress.finish();
}

void Renderer::renderInput()
{
    const auto length = job.input.lengthInSamples;

    for (juce::int64 position = 0; position < length; position += blockSize)
    {
        const int numSamples = (int) juce::jmin ((juce::int64) blockSize, length - position);

        // A mono reader fills both channels of a stereo buffer.
        if (! job.input.read (&block, 0, numSamples, position, true, true))
            throw RenderFailure ("cannot read " + job.inputName + ": the audio data is damaged or cut short");

        processAndWrite (numSamples);
    }
}

void Renderer::renderSilence (juce::int64 numSamples)
{
    for (juce::int64 done = 0; done < numSamples; done += blockSize)
    {
        const int thisBlock = (int) juce::jmin ((juce::int64) blockSize, numSamples - done);
        block.clear();
        processAndWrite (thisBlock);
    }
}

void Renderer::renderUntilDecayed (juce::int64 longestTail)
{
    for (juce::int64 done = 0; done < longestTail && ! decayWatch->hasDecayed(); done += blockSize)
    {
        const int thisBlock = (int) juce::jmin ((juce::int64) blockSize, longestTail - done);
        block.clear();
        processAndWrite (thisBlock);
    }
}

void Renderer::processAndWrite (int numSamples)
{
    juce::AudioBuffer<float> samples (block.getArrayOfWritePointers(), block.getNumChannels(), numSamples);
    processor.processBlock (samples, noMidi);

    if (decayWatch.has_value())
        decayWatch->observe (samples, numSamples);

    if (job.writesIntegers)
        countClippedSamples (samples, numSamples);

    if (! job.writer.writeFromAudioSampleBuffer (samples, 0, numSamples))
        throw RenderFailure (job.output.describeWriteFailure());

    samplesRendered += numSamples;
    progress.update (samplesRendered);
}

void Renderer::countClippedSamples (const juce::AudioBuffer<float>& samples, int numSamples) noexcept
{
    for (int channel = 0; channel < samples.getNumChannels(); ++channel)
    {
        const float* values = samples.getReadPointer (channel);

        for (int i = 0; i < numSamples; ++i)
            if (std::abs (values[i]) > 1.0f)
                ++numClippedSamples;
    }
}

} // namespace lumbra::render
