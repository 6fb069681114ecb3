#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace lumbra::render
{

/** Tells when the output has died away: every sample of every channel over
    the last window is below the threshold in magnitude.  A NaN is never
    below it, so a broken output does not pass for silence.

    It keeps one flag per sample of the window and a count of the loud
    ones, so each sample costs the same however long the window is. */
class DecayWatch
{
public:
    DecayWatch (int windowLengthInSamples, float thresholdGain);

    /** Takes the next numSamples of output, every channel of block. */
    void observe (const juce::AudioBuffer<float>& block, int numSamples);

    /** True once a whole window has been seen and none of it was loud. */
    bool hasDecayed() const noexcept;

private:
    void push (bool isLoud) noexcept;

    std::vector<char> loudInWindow;
    const float threshold;
    size_t next = 0;
    size_t samplesSeen = 0;
    size_t loudCount = 0;
};

} // namespace lumbra::render
