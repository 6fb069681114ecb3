#pragma once

#include "ShelvingFilter.h"
#include "ValueGuards.h"

#include <atomic>

namespace lumbra
{

/** The tone control in front of the plate: a high shelf at 200 Hz followed
    by a low shelf at 1000 Hz, each with a gain control where 0 is -18 dB,
    0.5 is 0 dB and 1 would be +18 dB.  Two samples of latency.

    The gain controls are written by other threads while the audio thread
    filters; each is one relaxed atomic float, read once per call and held
    to [0, 1].
*/
class YimEq
{
public:
    YimEq() = default;

    /** Rebuilds both stages for a sample rate (whole hertz) and puts the
        controls back to 0 dB.  Called on the audio thread only. */
    void rebuild (float sampleRate) noexcept;

    [[gnu::always_inline]] void process (float* sample) noexcept
    {
        float s = *sample;
        s = highShelf.process (s, highShelfFrequency, gainDbFor (currentControl (highShelfGain)), 1.05f);
        s = lowShelf.process (s, lowShelfFrequency, gainDbFor (currentControl (lowShelfGain)), 1.05f);
        *sample = s;
    }

    using HighShelfRunner = ShelvingFilter::Runner<ShelvingFilter::Shape::highShelf>;
    using LowShelfRunner = ShelvingFilter::Runner<ShelvingFilter::Shape::lowShelf>;

    /** Both stages stepped one sample at a time with the controls read
        once, for loops that do other work between the samples: what
        process() does to each sample.  finish() hands the state back. */
    struct Runner
    {
        [[gnu::always_inline]] explicit Runner (YimEq& eq) noexcept
            : high ((eq.refreshCoefficients(), eq.highShelf)), low (eq.lowShelf)
        {
        }

        [[gnu::always_inline]] float step (float sample) noexcept { return low.step (high.step (sample)); }

        [[gnu::always_inline]] void finish (YimEq& eq) const noexcept
        {
            high.finish (eq.highShelf);
            low.finish (eq.lowShelf);
        }

        HighShelfRunner high;
        LowShelfRunner low;
    };

    /** Both stages of a left and a right equaliser in the four lanes of one
        register, the high shelves a sample ahead of the low ones (see
        ShelvingFilter::ChainPairRunner), the controls read once. */
    [[gnu::always_inline]] static ShelvingFilter::ChainPairRunner chainRunner (YimEq& left, YimEq& right) noexcept
    {
        left.refreshCoefficients();
        right.refreshCoefficients();
        return { left.highShelf, right.highShelf, left.lowShelf, right.lowShelf };
    }

    [[gnu::always_inline]] static void finish (const ShelvingFilter::ChainPairRunner& runner, YimEq& left, YimEq& right) noexcept
    {
        runner.finish (left.highShelf, right.highShelf, left.lowShelf, right.lowShelf);
    }

    /** Brings both stages' coefficients up to date with the controls, read
        once, as process() does before its first sample. */
    [[gnu::always_inline]] void refreshCoefficients() noexcept
    {
        highShelf.refresh (highShelfFrequency, gainDbFor (currentControl (highShelfGain)), 1.05f);
        lowShelf.refresh (lowShelfFrequency, gainDbFor (currentControl (lowShelfGain)), 1.05f);
    }

    /** gainDb = R - 2 * R * (1 - g), computed as ((1 - g) * R), doubled,
        subtracted from R. */
    float gainDbFor (float control) const noexcept
    {
        const float range = static_cast<float> (highShelf.gainRangeDb);
        const float cut = (1.0f - control) * range;
        return range - cut * 2.0f;
    }

    /** A gain control as the filters use it: held to [0, 1], -18 to +18 dB,
        a NaN as 0.  Far beyond +18 dB the shelf's gain overflows and its
        coefficients become NaN, which the filter memory would keep. */
    [[gnu::always_inline]] static float currentControl (const std::atomic<float>& control) noexcept
    {
        return heldTo (control.load (std::memory_order_relaxed), 0.0f, 1.0f);
    }

    ShelvingFilter highShelf { ShelvingFilter::Shape::highShelf, 44100.0f };
    ShelvingFilter lowShelf { ShelvingFilter::Shape::lowShelf, 44100.0f };
    std::atomic<float> lowShelfGain { 0.5f };
    std::atomic<float> highShelfGain { 0.5f };
    float lowShelfFrequency = 1000.0f;
    float highShelfFrequency = 200.0f;
};

} // namespace lumbra
