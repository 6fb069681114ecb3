/*
 * Slides a fixed window over the output one sample at a time. observe folds every channel of a
 * sample into one loud-or-quiet flag, and push stores it in a ring buffer while keeping loudCount
 * equal to the loud flags in it, which is what hasDecayed reads.
 */
#include "DecayWatch.h"

#include <cmath>

namespace lumbra::render
{

DecayWatch::DecayWatch (int windowLengthInSamples, float thresholdGain)
    : loudInWindow ((size_t) juce::jmax (1, windowLengthInSamples), 0),
      threshold (thresholdGain)
{
}

void DecayWatch::observe (const juce::AudioBuffer<float>& block, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        bool isLoud = false;

        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            isLoud = isLoud || ! (std::abs (block.getSample (channel, i)) < threshold);

        push (isLoud);
    }
}

bool DecayWatch::hasDecayed() const noexcept
{
    return samplesSeen >= loudInWindow.size() && loudCount == 0;
}

void DecayWatch::push (bool isLoud) noexcept
{
    // Drops the flag that is leaving the window before the new one takes its slot.
    if (loudInWindow[next] != 0)
        --loudCount;

    loudInWindow[next] = isLoud ? 1 : 0;

    if (isLoud)
        ++loudCount;

    next = (next + 1) % loudInWindow.size();
    ++samplesSeen;
}

} // namespace lumbra::render
