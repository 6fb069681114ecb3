#pragma once

#include "AllpassDelay.h"
#include "DelayLine.h"
#include "RandomModulator.h"
#include "ValueGuards.h"
#include "YimEq.h"

#include <array>
#include <atomic>

namespace lumbra
{

/** The parts of the plate that every implementation of it shares: the
    parameter fields, the equalisers, the pre-delay lines in front of the
    network and the all-pass stages behind the comb lines.

    The parameter fields (roomSize, preDelay, realStereo and the equalisers'
    gain controls) are relaxed atomics written by other threads.  They live
    as long as the plate object itself: a rebuild replaces the delay lines,
    modulators and filter states, never the fields, so a parameter write
    racing with a rebuild always lands in valid memory.
*/
struct PlateControls
{
    static constexpr int numCombs = 4;
    static constexpr int numSeries = 5;

    /** 100 / 2^((4 - i) / 5): 57.434917, 65.975395, 75.785828, 87.055061, 100 ms. */
    static float baseDelayMs (int index) noexcept;

    PlateControls();

    /** Puts the equalisers, the feedback memory and the fields back to their
        state after a build for plateRate. */
    void resetControls (float plateRate) noexcept;

    /** roomSize as the network uses it, held to [0, 1] (a NaN as 0).  There
        the comb feedback 0.99 r stays below 1 and the damping coefficient
        0.9 (1 - r) n below 1 as well, so the comb lines cannot grow without
        bound whatever value was written. */
    [[gnu::always_inline]] float currentRoomSize() const noexcept
    {
        return heldTo (roomSize.load (std::memory_order_relaxed), 0.0f, 1.0f);
    }

    float baseDelaysMs[numSeries] {};
    YimEq eqLeft, eqRight;
    float previousOutput[2] { 0.0f, 0.0f };
    std::atomic<float> roomSize { 0.5f };
    std::atomic<float> preDelay { 0.0f };
    std::atomic<bool> realStereo { false };
};

/** The one-second pre-delay lines and the route through the equalisers. */
struct PlateInput
{
    static PlateInput build (float plateRate);

    /** Forms the network input from the dithered input pair.  In mono mode
        the undelayed sum is added to the delayed one, so the network hears
        the input at once whatever the pre-delay; the right line and
        equaliser then stand still and resume with their content in stereo. */
    [[gnu::always_inline]] void process (PlateControls& controls, float inL, float inR, float& netL, float& netR) noexcept
    {
        const float amount = controls.preDelay.load (std::memory_order_relaxed);

        if (controls.realStereo.load (std::memory_order_relaxed))
        {
            float a = preDelayLeft.processPlain (inL * 0.5f, amount);
            float b = preDelayRight.processPlain (inR * 0.5f, amount);
            controls.eqLeft.process (&a);
            controls.eqRight.process (&b);
            netL = a;
            netR = b;
        }
        else
        {
            const float m = (inL + inR) * 0.125f;
            float a = preDelayLeft.processPlain (m, amount) + m;
            controls.eqLeft.process (&a);
            netL = netR = a;
        }
    }

    /** The part of process() in front of the equalisers, for n samples
        (at most maxBlock) at once with the fields read once: what the
        equalisers are handed, in netL and netR (netL alone in mono mode).
        Returns whether the block runs in real stereo; the caller then
        equalises each sample as process() does. */
    static constexpr int maxBlock = 64;

    [[gnu::always_inline]] bool delayBlock (PlateControls& controls, const float* inL, const float* inR,
                                            float* netL, float* netR, int n) noexcept
    {
        const float amount = controls.preDelay.load (std::memory_order_relaxed);
        float scaled[maxBlock];

        if (controls.realStereo.load (std::memory_order_relaxed))
        {
            for (int i = 0; i < n; ++i)
                scaled[i] = inL[i] * 0.5f;

            preDelayLeft.processPlainBlock (scaled, netL, n, amount);

            for (int i = 0; i < n; ++i)
                scaled[i] = inR[i] * 0.5f;

            preDelayRight.processPlainBlock (scaled, netR, n, amount);
            return true;
        }

        for (int i = 0; i < n; ++i)
            scaled[i] = (inL[i] + inR[i]) * 0.125f;

        preDelayLeft.processPlainBlock (scaled, netL, n, amount);

        for (int i = 0; i < n; ++i)
            netL[i] = netL[i] + scaled[i];

        return false;
    }

    size_t getMemorySamples() const noexcept
    {
        return (size_t) preDelayLeft.getLength() + (size_t) preDelayRight.getLength();
    }

    DelayLine preDelayLeft, preDelayRight;
};

/** The modulated inverse all-pass feeding the all-pass branch (added at
    0.4 to the comb sums), then five all-passes in series, per side. */
struct PlateAllpasses
{
    static PlateAllpasses build (float plateRate);

    [[gnu::always_inline]] void process (float netL, float netR, float roomSize, float& sumL, float& sumR) noexcept
    {
        const float invL = inverseAllpassLeft.processInverse (netL, inverseModLeft.tickTriangle() * 0.005f + 0.995f, 0.68f);
        const float invR = inverseAllpassRight.processInverse (netR, inverseModRight.tickTriangle() * 0.005f + 0.995f, 0.68f);
        sumL += branchAllpassLeft.processInterpolated (invL, roomSize, 0.68f) * 0.4f;
        sumR += branchAllpassRight.processInterpolated (invR, roomSize, 0.68f) * 0.4f;

        for (size_t i = 0; i < PlateControls::numSeries; ++i)
        {
            sumL = seriesAllpassesLeft[i].processSeries (sumL);
            sumR = seriesAllpassesRight[i].processSeries (sumR);
        }
    }

    size_t getMemorySamples() const noexcept;

    RandomModulator inverseModLeft, inverseModRight;
    AllpassDelay inverseAllpassLeft, inverseAllpassRight;
    AllpassDelay branchAllpassLeft, branchAllpassRight;
    std::array<AllpassDelay, PlateControls::numSeries> seriesAllpassesLeft, seriesAllpassesRight;
};

/** The comb lines and their modulators, one object per line. */
struct PlateCombs
{
    static PlateCombs build (float plateRate);

    std::array<DelayLine, PlateControls::numCombs> combsLeft, combsRight;
    std::array<RandomModulator, PlateControls::numCombs> combDelayModsLeft, combDelayModsRight;
    std::array<RandomModulator, PlateControls::numCombs> combDampModsLeft, combDampModsRight;
};

} // namespace lumbra
