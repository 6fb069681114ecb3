// The plate's building blocks, checked against values worked out by hand.

#include "AllpassDelay.h"
#include "DelayLine.h"
#include "ParameterSmoother.h"
#include "PrimeLength.h"
#include "RandomModulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace lumbra;

namespace
{
    // rate 1000 Hz: one millisecond is one sample, so lengths are easy to pick.
    constexpr float oneSamplePerMs = 1000.0f;

    std::vector<float> impulse (int size)
    {
        std::vector<float> x ((size_t) size, 0.0f);
        x[0] = 1.0f;
        return x;
    }
} // namespace

TEST (PrimeLength, RaisesToTheNextPrimeAndLeavesTinyLengthsAlone)
{
    const struct { int raw, expected; } cases[] = {
        { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 5 }, { 8, 11 }, { 25, 29 },
        { 2553, 2557 }, { 2909, 2909 }, { 3969, 3989 }, { 44100, 44101 }, { 48000, 48017 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (primeLength (c.raw), c.expected) << "raw length " << c.raw;
}

TEST (PrimeLength, LengthForMillisecondsTruncatesBeforeRaising)
{
    EXPECT_EQ (lengthForMilliseconds (90.0f, 44100.0f), 3989);   // 3969 -> 3989
    EXPECT_EQ (lengthForMilliseconds (91.0f, 48000.0f), 4373);   // 4368 -> 4373
    EXPECT_EQ (lengthForMilliseconds (1000.0f, 44100.0f), 44101);
}

TEST (DelayLine, PlainReadSpansOneToLengthMinusOneSamples)
{
    DelayLine line (11.0f, oneSamplePerMs, 0.0f);
    ASSERT_EQ (line.getLength(), 11);

    // Amount 0: the sample written one call earlier.
    std::vector<float> out;
    for (int n = 0; n < 5; ++n)
        out.push_back (line.processPlain ((float) (n + 1), 0.0f));
    EXPECT_EQ (out, (std::vector<float> { 0, 1, 2, 3, 4 }));

    // Amount 1: the sample written length - 1 = 10 calls earlier.
    DelayLine longest (11.0f, oneSamplePerMs, 0.0f);
    for (int n = 0; n < 30; ++n)
    {
        const float y = longest.processPlain ((float) (n + 1), 1.0f);
        EXPECT_EQ (y, n >= 10 ? (float) (n + 1 - 10) : 0.0f) << "call " << n;
    }
}

TEST (DelayLine, CombWithIntegerDelayAddsThePreviousSlotAndSubtractsTheLastOutput)
{
    // Amount 0 gives D = 1 exactly: frac 0, eta 1, so
    // y[n] = buf[w - 1] + buf[w - 2] - y[n - 1].  Feedback 0.5 and damping 0.5
    // (g = 0.5) then give these binary fractions, worked out by hand.
    DelayLine comb (3.0f, oneSamplePerMs, 1.0f);
    ASSERT_EQ (comb.getLength(), 3);

    const float expected[] = { 0.0f, 1.0f, 0.25f, 0.1875f };
    const auto x = impulse (4);

    for (int n = 0; n < 4; ++n)
        EXPECT_EQ (comb.processComb (x[(size_t) n], 0.0f, 0.5f, 0.5f), expected[n]) << "call " << n;
}

TEST (DelayLine, CombInterpolatesWithEtaAndPairsSlotZeroWithTheLastSlot)
{
    // Length 3, amount 0.5: D = 1.5, eta = 0.5; no feedback.
    // call 1 reads slot 0 with slot 2 (the wrap), call 3 reads slots 2 and 1.
    DelayLine comb (3.0f, oneSamplePerMs, 1.0f);
    const float expected[] = { 0.0f, 0.5f, 0.75f, -0.375f };
    const auto x = impulse (4);

    for (int n = 0; n < 4; ++n)
    {
        EXPECT_EQ (comb.processComb (x[(size_t) n], 0.5f, 0.0f, 0.0f), expected[n]) << "call " << n;

        if (comb.getReader().readIndex == 0)
        {
            EXPECT_EQ (comb.getReader().previousReadIndex, 2);
        }
    }
}

TEST (DelayLine, DampingScaleFollowsTheRate)
{
    const struct { float rate, scale; } cases[] = {
        { 22050.0f, 1.0f }, { 44100.0f, 1.0f }, { 48000.0f, 0.91875f }, { 96000.0f, 0.459375f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (DelayLine (10.0f, c.rate, 1.0f).dampingScale, c.scale) << c.rate;
}

TEST (DelayLine, ReadsStayInsideTheBufferForAnyAmount)
{
    // Hosts can send anything; the delay is held inside the line, so these
    // must neither crash nor read outside the buffer (AddressSanitizer run).
    const float amounts[] = { -1.0e30f, -1.0f, 1.0f + 1.0e-3f, 2.0f, 1.0e30f,
                              std::numeric_limits<float>::infinity(), std::nanf ("") };
    DelayLine line (7.0f, oneSamplePerMs, 1.0f);
    AllpassDelay allpass (7.0f, oneSamplePerMs);

    for (float amount : amounts)
        for (int n = 0; n < 20; ++n)
        {
            line.processPlain (1.0f, amount);
            line.processComb (1.0f, amount, 0.5f, 0.5f);
            allpass.processInverse (1.0f, amount, 1.0f);
            allpass.processInterpolated (1.0f, amount, 1.0f);

            EXPECT_GE (line.getReader().readIndex, 0);
            EXPECT_LT (line.getReader().readIndex, line.getLength());
            EXPECT_GE (allpass.getReader().previousReadIndex, 0);
            EXPECT_LT (allpass.getReader().previousReadIndex, allpass.getLength());
        }
}

TEST (AllpassDelay, SeriesFormIsASchroederAllpassOverItsLength)
{
    // h[0] = -c, h[L] = 1 - c^2, nothing in between.
    AllpassDelay section (5.0f, oneSamplePerMs);
    ASSERT_EQ (section.getLength(), 5);
    const float c = 0.68f;
    const auto x = impulse (6);

    for (int n = 0; n < 6; ++n)
    {
        const float y = section.processSeries (x[(size_t) n]);

        if (n == 0)       EXPECT_EQ (y, 0.0f - c * (c * 0.0f + 1.0f));
        else if (n == 5)  EXPECT_EQ (y, 1.0f - c * (c * 1.0f + 0.0f));
        else              EXPECT_EQ (y, 0.0f) << "call " << n;
    }
}

TEST (AllpassDelay, InterpolatedAndInverseFormsAtAOneSampleDelay)
{
    // Amount 0: D = 1, eta = 1; gain 1 gives g = 0.68.
    const float g = 0.68f;

    AllpassDelay plain (5.0f, oneSamplePerMs);
    EXPECT_EQ (plain.processInterpolated (1.0f, 0.0f, 1.0f), 0.0f - g * 1.0f);          // v = 1
    EXPECT_EQ (plain.processInterpolated (0.0f, 0.0f, 1.0f), 1.0f - g * (g * 1.0f));    // y = 1, v = g

    AllpassDelay inverse (5.0f, oneSamplePerMs);
    EXPECT_EQ (inverse.processInverse (1.0f, 0.0f, 1.0f), 0.0f + g * -1.0f);            // v = -1
    EXPECT_EQ (inverse.processInverse (0.0f, 0.0f, 1.0f), -1.0f + g * (g * -1.0f));     // y = -1, v = -g

    // The gain argument scales the coefficient: g = 0.68 * 0.68.
    AllpassDelay scaled (5.0f, oneSamplePerMs);
    EXPECT_EQ (scaled.processInverse (1.0f, 0.0f, 0.68f), 0.0f + (0.68f * 0.68f) * -1.0f);
}

TEST (RandomModulator, WrapsAroundIn32BitsInsteadOfReducingModuloAPrime)
{
    RandomModulator generator (44100.0f, 1);
    EXPECT_EQ (generator.state, 16807);

    // 16807^2, then the wrapped products; the third state is negative as a
    // 32-bit int and its sign bit is masked off.  (Reduction modulo 2^31 - 1
    // would give 1622650073 for the second.)
    const struct { std::int32_t state; std::int32_t masked; } expected[] = {
        { 282475249, 282475249 }, { 1622647863, 1622647863 },
        { -1199696159, 947787489 }, { 1578110407, 1578110407 },
    };

    for (const auto& e : expected)
    {
        const float u = generator.nextRandom();
        EXPECT_EQ (generator.state, e.state);
        EXPECT_EQ (u, (float) e.masked * 4.656613e-10f);
        EXPECT_GE (u, 0.0f);
        EXPECT_LE (u, 1.0f);
    }
}

TEST (RandomModulator, ConstantsAreDividedByTheRate)
{
    const RandomModulator at44 (44100.0f, 257);
    EXPECT_FLOAT_EQ (at44.triangleSmoothing, 2800.0f);
    EXPECT_FLOAT_EQ (at44.periodRange, 25000.0f);
    EXPECT_FLOAT_EQ (at44.periodMinimum, 1000.0f);
    EXPECT_FLOAT_EQ (at44.noiseSmoothing, 10.0f);
    EXPECT_EQ (at44.triangleGain, 1.0f / (at44.triangleSmoothing + 1.0f));

    const RandomModulator at96 (96000.0f, 257);
    EXPECT_FLOAT_EQ (at96.periodMinimum, 459.375f);
    EXPECT_FLOAT_EQ (RandomModulator (48000.0f, 1).triangleSmoothing, 2572.5f);

    // The step set at construction comes from the seed's first state, unadvanced.
    const float u = (float) ((257 * 16807) & 0x7FFFFFFF) * 4.656613e-10f;
    EXPECT_EQ (at44.step, 1.0f / (float) (int) (u * 25000.0f + 1000.0f));
}

TEST (RandomModulator, SeedZeroStaysZeroAndRampsLastThePeriodMinimum)
{
    RandomModulator stuck (44100.0f, 0);
    EXPECT_EQ (stuck.nextRandom(), 0.0f);
    EXPECT_EQ (stuck.state, 0);

    RandomModulator triangle (44100.0f, 0);
    int reversals = 0;
    float previousStep = 0.0f;

    for (int n = 0; n < 10000; ++n)
    {
        triangle.tickTriangle();
        EXPECT_EQ (std::fabs (triangle.step), 1.0f / 1000.0f) << "tick " << n;
        reversals += (n > 0 && triangle.step != previousStep) ? 1 : 0;
        previousStep = triangle.step;
    }

    EXPECT_GE (reversals, 9);   // about one reversal every 1000 samples
    EXPECT_LE (reversals, 10);
}

TEST (RandomModulator, TriangleStartsWithAFreshUpwardRamp)
{
    RandomModulator triangle (44100.0f, 353);
    RandomModulator generator (44100.0f, 353);

    const float u = generator.nextRandom();
    const float step = 1.0f / (float) (int) (u * 25000.0f + 1000.0f);
    const float first = triangle.tickTriangle();

    EXPECT_EQ (triangle.step, step);
    EXPECT_EQ (triangle.phase, step);
    EXPECT_EQ (first, (0.0f * 2800.0f + step) * (1.0f / 2801.0f));
}

TEST (RandomModulator, NoiseStartsAtZeroStaysInRangeAndSettlesNearOneHalf)
{
    RandomModulator noise (44100.0f, 455);
    RandomModulator generator (44100.0f, 455);

    EXPECT_EQ (noise.tickNoise(), generator.nextRandom() / 11.0f);

    double sum = 0.0;
    for (int n = 0; n < 100000; ++n)
    {
        const float v = noise.tickNoise();
        ASSERT_GE (v, 0.0f);
        ASSERT_LE (v, 1.0f);
        sum += v;
    }

    EXPECT_NEAR (sum / 100000.0, 0.5, 0.01);
}

TEST (ParameterSmoother, FirstStepIsTargetOverKPlusOne)
{
    ParameterSmoother at44 (44100.0f);
    EXPECT_EQ (at44.factor, 300.0f);
    EXPECT_EQ (at44.tick (1.0f), 1.0f / 301.0f);

    ParameterSmoother at48 (48000.0f);
    const float k = 300.0f * 48000.0f / 44100.0f;
    EXPECT_EQ (at48.tick (2.0f), 2.0f * (1.0f / (k + 1.0f)));

    // It settles on the target (to within the rounding of its float loop).
    for (int n = 0; n < 20000; ++n)
        at44.tick (1.0f);
    EXPECT_NEAR (at44.value, 1.0f, 1.0e-4f);
}
