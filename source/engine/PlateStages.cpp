/*
 * Builds the plate's shared stages for one sample rate: the pre-delay lines, the comb lines with
 * their modulators, and the inverse, branch and series all-passes. All of them are sized from one
 * ladder of base delays, and each build returns a fresh object by value.
 */
#include "PlateStages.h"

#include <cmath>

namespace lumbra
{

namespace
{
    constexpr float preDelayMaximumMs = 1000.0f;
    constexpr float inverseAllpassMs = 90.0f;
    constexpr float branchAllpassMs = 91.0f;
    constexpr float seriesScale = 0.2f;
    constexpr float stereoSpread = 1.008f;

    constexpr int combDelaySeedLeft = 257, combDelaySeedRight = 353;
    constexpr int combDampSeedLeft = 455, combDampSeedRight = 633;
    constexpr int inverseSeedLeft = 0, inverseSeedRight = 163;
} // namespace

float PlateControls::baseDelayMs (int index) noexcept
{
    // Each step of index shortens the delay by a factor of 2^(1/5), and index 4 gives exactly 100
    // ms.
    return 100.0f / std::exp2 (static_cast<float> (4 - index) / 5.0f);
}

PlateControls::PlateControls()
{
    for (int i = 0; i < numSeries; ++i)
        baseDelaysMs[i] = baseDelayMs (i);
}

void PlateControls::resetControls (float plateRate) noexcept
{
    eqLeft.rebuild (plateRate);
    eqRight.rebuild (plateRate);

    // Zeroing previousOutput clears both sides' feedback memory. baseDelaysMs is left as it is
    // because it does not depend on the rate.
    previousOutput[0] = previousOutput[1] = 0.0f;
    roomSize.store (0.5f, std::memory_order_relaxed);
    preDelay.store (0.0f, std::memory_order_relaxed);
    realStereo.store (false, std::memory_order_relaxed);
}

PlateInput PlateInput::build (float rate)
{
    PlateInput input;
    input.preDelayLeft = DelayLine (preDelayMaximumMs, rate, 0.0f);
    input.preDelayRight = DelayLine (preDelayMaximumMs, rate, 0.0f);
    return input;
}

PlateCombs PlateCombs::build (float rate)
{
    PlateCombs c;

    // Only indices 0 to 3 are used here, so the 100 ms base delay goes to the series all-passes
    // alone.
    for (int i = 0; i < PlateControls::numCombs; ++i)
    {
        // The longer line alternates sides: left for even i, right for odd.
        const float base = PlateControls::baseDelayMs (i);
        // Example: index 0 gives 57.434917 ms on one side and about 57.894 ms on the other, so the
        // two sides differ by 0.8%.
        const float longer = base * stereoSpread;
        const bool leftIsLonger = (i % 2) == 0;
        const auto at = (size_t) i;

        c.combsLeft[at] = DelayLine (leftIsLonger ? longer : base, rate, 1.0f);
        c.combsRight[at] = DelayLine (leftIsLonger ? base : longer, rate, 1.0f);

        // The seed offsets do not overlap, so all sixteen comb modulators start from distinct
        // seeds.
        c.combDelayModsLeft[at] = RandomModulator (rate, i + combDelaySeedLeft);
        c.combDelayModsRight[at] = RandomModulator (rate, i + combDelaySeedRight);
        c.combDampModsLeft[at] = RandomModulator (rate, i + combDampSeedLeft);
        c.combDampModsRight[at] = RandomModulator (rate, i + combDampSeedRight);
    }

    return c;
}

PlateAllpasses PlateAllpasses::build (float rate)
{
    PlateAllpasses a;

    a.inverseModLeft = RandomModulator (rate, inverseSeedLeft);
    a.inverseModRight = RandomModulator (rate, inverseSeedRight);

    a.inverseAllpassLeft = AllpassDelay (inverseAllpassMs, rate);
    a.inverseAllpassRight = AllpassDelay (inverseAllpassMs, rate);
    a.branchAllpassLeft = AllpassDelay (branchAllpassMs, rate);
    a.branchAllpassRight = AllpassDelay (branchAllpassMs, rate);

    for (int i = 0; i < PlateControls::numSeries; ++i)
    {
        // The series all-passes run from about 11.49 ms (index 0) up to 20 ms (index 4).
        const float ms = PlateControls::baseDelayMs (i) * seriesScale;
        a.seriesAllpassesLeft[(size_t) i] = AllpassDelay (ms, rate);
        a.seriesAllpassesRight[(size_t) i] = AllpassDelay (ms, rate);
    }

    return a;
}

size_t PlateAllpasses::getMemorySamples() const noexcept
{
    // Each length is cast to size_t before adding. The total covers fourteen lines: four single
    // ones and five per side in series.
    size_t samples = (size_t) inverseAllpassLeft.getLength() + (size_t) inverseAllpassRight.getLength()
                   + (size_t) branchAllpassLeft.getLength() + (size_t) branchAllpassRight.getLength();

    for (size_t i = 0; i < PlateControls::numSeries; ++i)
        samples += (size_t) seriesAllpassesLeft[i].getLength() + (size_t) seriesAllpassesRight[i].getLength();

    return samples;
}

} // namespace lumbra
