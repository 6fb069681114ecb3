#include "PlateNetwork.h"

#include <cmath>
#include <utility>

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

    PlateNetwork::Sections buildSections (float rate)
    {
        PlateNetwork::Sections s;

        s.preDelayLeft = DelayLine (preDelayMaximumMs, rate, 0.0f);
        s.preDelayRight = DelayLine (preDelayMaximumMs, rate, 0.0f);

        for (int i = 0; i < PlateNetwork::numCombs; ++i)
        {
            // The longer line alternates sides: left for even i, right for odd.
            const float base = PlateNetwork::baseDelayMs (i);
            const float longer = base * stereoSpread;
            const bool leftIsLonger = (i % 2) == 0;

            s.combsLeft[(size_t) i] = DelayLine (leftIsLonger ? longer : base, rate, 1.0f);
            s.combsRight[(size_t) i] = DelayLine (leftIsLonger ? base : longer, rate, 1.0f);

            s.combDelayModsLeft[(size_t) i] = RandomModulator (rate, i + combDelaySeedLeft);
            s.combDelayModsRight[(size_t) i] = RandomModulator (rate, i + combDelaySeedRight);
            s.combDampModsLeft[(size_t) i] = RandomModulator (rate, i + combDampSeedLeft);
            s.combDampModsRight[(size_t) i] = RandomModulator (rate, i + combDampSeedRight);
        }

        s.inverseModLeft = RandomModulator (rate, inverseSeedLeft);
        s.inverseModRight = RandomModulator (rate, inverseSeedRight);

        s.inverseAllpassLeft = AllpassDelay (inverseAllpassMs, rate);
        s.inverseAllpassRight = AllpassDelay (inverseAllpassMs, rate);
        s.branchAllpassLeft = AllpassDelay (branchAllpassMs, rate);
        s.branchAllpassRight = AllpassDelay (branchAllpassMs, rate);

        for (int i = 0; i < PlateNetwork::numSeries; ++i)
        {
            const float ms = PlateNetwork::baseDelayMs (i) * seriesScale;
            s.seriesAllpassesLeft[(size_t) i] = AllpassDelay (ms, rate);
            s.seriesAllpassesRight[(size_t) i] = AllpassDelay (ms, rate);
        }

        return s;
    }
} // namespace

float PlateNetwork::baseDelayMs (int index) noexcept
{
    return 100.0f / std::exp2 (static_cast<float> (4 - index) / 5.0f);
}

PlateNetwork::PlateNetwork()
{
    for (int i = 0; i < numSeries; ++i)
        baseDelaysMs[i] = baseDelayMs (i);
}

void PlateNetwork::build (float plateRate)
{
    Sections fresh = buildSections (plateRate);   // may throw; nothing changed yet
    sections = std::move (fresh);

    eqLeft.rebuild (plateRate);
    eqRight.rebuild (plateRate);

    previousOutput[0] = previousOutput[1] = 0.0f;
    roomSize.store (0.5f, std::memory_order_relaxed);
    preDelay.store (0.0f, std::memory_order_relaxed);
    realStereo.store (false, std::memory_order_relaxed);
}

void PlateNetwork::formInput (float inL, float inR, float& netL, float& netR) noexcept
{
    auto& s = sections;
    const float amount = preDelay.load (std::memory_order_relaxed);

    if (realStereo.load (std::memory_order_relaxed))
    {
        float a = s.preDelayLeft.processPlain (inL * 0.5f, amount);
        float b = s.preDelayRight.processPlain (inR * 0.5f, amount);
        eqLeft.process (&a);
        eqRight.process (&b);
        netL = a;
        netR = b;
    }
    else
    {
        // Mono: the undelayed sum is added to the delayed one, so the network
        // hears the input at once whatever the pre-delay.  The right line and
        // equaliser stand still and resume with their content in stereo mode.
        const float m = (inL + inR) * 0.125f;
        float a = s.preDelayLeft.processPlain (m, amount) + m;
        eqLeft.process (&a);
        netL = netR = a;
    }
}

void PlateNetwork::process (float netL, float netR, float& outL, float& outR) noexcept
{
    auto& s = sections;

    float sumL = 0.15f * previousOutput[0];
    float sumR = 0.15f * previousOutput[1];

    const float r = roomSize.load (std::memory_order_relaxed);
    const float depthBase = r * 0.972f;
    const float feedback = r * 0.99f;
    const float dampingBase = (1.0f - r) * 0.9f;

    for (size_t i = 0; i < numCombs; ++i)
    {
        {
            const float n = s.combDampModsLeft[i].tickNoise();
            const float t = s.combDelayModsLeft[i].tickTriangle();
            sumL += s.combsLeft[i].processComb (netL, t * 0.028f + depthBase, feedback, n * dampingBase);
        }
        {
            const float n = s.combDampModsRight[i].tickNoise();
            const float t = s.combDelayModsRight[i].tickTriangle();
            sumR += s.combsRight[i].processComb (netR, t * 0.028f + depthBase, feedback, n * dampingBase);
        }
    }

    const float invL = s.inverseAllpassLeft.processInverse (netL, s.inverseModLeft.tickTriangle() * 0.005f + 0.995f, 0.68f);
    const float invR = s.inverseAllpassRight.processInverse (netR, s.inverseModRight.tickTriangle() * 0.005f + 0.995f, 0.68f);
    sumL += s.branchAllpassLeft.processInterpolated (invL, r, 0.68f) * 0.4f;
    sumR += s.branchAllpassRight.processInterpolated (invR, r, 0.68f) * 0.4f;

    for (size_t i = 0; i < numSeries; ++i)
    {
        sumL = s.seriesAllpassesLeft[i].processSeries (sumL);
        sumR = s.seriesAllpassesRight[i].processSeries (sumR);
    }

    previousOutput[0] = sumL;
    previousOutput[1] = sumR;
    outL = sumL;
    outR = sumR;
}

} // namespace lumbra
