// The saturating two-shelf equaliser: latency, the all-pass character at
// 0 dB, the -18 dB shelves measured from impulse responses, and the cache.

#include "YimEq.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

using namespace lumbra;

namespace
{
    constexpr float rate = 44100.0f;

    struct EqFixture
    {
        YimEq eq;

        EqFixture (float lowGain, float highGain)
        {
            eq.rebuild (rate);
            eq.lowShelfGain = lowGain;
            eq.highShelfGain = highGain;
        }

        /** Impulse response, small enough that the saturation is negligible. */
        std::vector<float> impulseResponse (int length, float height = 1.0e-3f)
        {
            std::vector<float> h ((size_t) length);

            for (int n = 0; n < length; ++n)
            {
                float s = (n == 0) ? height : 0.0f;
                eq.process (&s);
                h[(size_t) n] = s / height;
            }

            return h;
        }
    };

    double magnitudeDb (const std::vector<float>& h, double frequency)
    {
        std::complex<double> sum;

        for (size_t n = 0; n < h.size(); ++n)
            sum += (double) h[n] * std::polar (1.0, -2.0 * M_PI * frequency * (double) n / rate);

        return 20.0 * std::log10 (std::abs (sum));
    }
} // namespace

TEST (YimEq, TwoSamplesOfLatency)
{
    EqFixture fixture (0.5f, 0.5f);
    const auto h = fixture.impulseResponse (4, 1.0f);

    EXPECT_EQ (h[0], 0.0f);
    EXPECT_EQ (h[1], 0.0f);
    EXPECT_NE (h[2], 0.0f);
}

TEST (YimEq, AtZeroDecibelsEachStageIsAnAllpass)
{
    EqFixture fixture (0.5f, 0.5f);
    fixture.impulseResponse (1);

    for (const ShelvingFilter* stage : { &fixture.eq.highShelf, &fixture.eq.lowShelf })
    {
        EXPECT_EQ (stage->A, 1.0f);
        EXPECT_EQ (stage->b0, 1.0f);
        EXPECT_EQ (stage->b1, stage->a1);
        EXPECT_EQ (stage->b2, stage->a2);
    }

    EqFixture flat (0.5f, 0.5f);
    const auto h = flat.impulseResponse (8192);

    for (double f : { 20.0, 100.0, 200.0, 1000.0, 5000.0, 15000.0 })
        EXPECT_NEAR (magnitudeDb (h, f), 0.0, 0.01) << f << " Hz";
}

TEST (YimEq, FullCutGivesEighteenDecibelShelves)
{
    // The high shelf (200 Hz) cuts above its corner, the low shelf (1 kHz)
    // below its corner; half the cut in decibels at the corner itself.
    const struct { float lowGain, highGain; double frequency, expectedDb; } cases[] = {
        { 0.5f, 0.0f, 20.0, 0.0 },  { 0.5f, 0.0f, 200.0, -9.0 },  { 0.5f, 0.0f, 10000.0, -18.0 },
        { 0.0f, 0.5f, 30.0, -18.0 }, { 0.0f, 0.5f, 1000.0, -9.0 }, { 0.0f, 0.5f, 20000.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        EqFixture fixture (c.lowGain, c.highGain);
        const auto h = fixture.impulseResponse (16384);
        EXPECT_NEAR (magnitudeDb (h, c.frequency), c.expectedDb, 0.3)
            << "low " << c.lowGain << " high " << c.highGain << " at " << c.frequency << " Hz";
    }
}

TEST (YimEq, GainControlMapsLinearlyOntoDecibels)
{
    YimEq eq;
    EXPECT_EQ (eq.gainDbFor (0.0f), -18.0f);
    EXPECT_EQ (eq.gainDbFor (0.5f), 0.0f);
    EXPECT_EQ (eq.gainDbFor (1.0f), 18.0f);
    EXPECT_EQ (eq.gainDbFor (0.25f), -9.0f);
}

TEST (YimEq, CachedValuesAreRecomputedOnlyWhenTheGainChanges)
{
    EqFixture fixture (0.5f, 0.25f);
    float s = 0.0f;
    fixture.eq.process (&s);

    // Mark a cached value: the same gain again must leave it alone...
    ShelvingFilter& high = fixture.eq.highShelf;
    high.sqrtA = 123.0f;
    fixture.eq.process (&s);
    EXPECT_EQ (high.sqrtA, 123.0f);

    // ...and any change of the gain in decibels, however small, recomputes it.
    const float nudged = 0.2500005f;
    ASSERT_NE (fixture.eq.gainDbFor (nudged), fixture.eq.gainDbFor (0.25f));
    fixture.eq.highShelfGain = nudged;
    fixture.eq.process (&s);
    EXPECT_NE (high.sqrtA, 123.0f);
    EXPECT_EQ (high.cachedGainDb, fixture.eq.gainDbFor (nudged));
}

TEST (YimEq, SaturationBendsTheHistoryByAtMostAFewThousandths)
{
    EXPECT_NEAR (ShelvingFilter::saturate (-1.0f, -0.08f), -0.99784f, 1.0e-6f);
    EXPECT_NEAR (ShelvingFilter::saturate (1.0f, 0.05f), 0.9979f, 1.0e-6f);
    EXPECT_EQ (ShelvingFilter::saturate (0.0f, 0.05f), 0.0f);

    // The low shelf saturates its newest input, the high shelf does not.
    EqFixture fixture (0.5f, 0.5f);

    for (int n = 0; n < 3; ++n)
    {
        float s = 0.9f;
        fixture.eq.process (&s);
    }

    ASSERT_NE (fixture.eq.highShelf.y1, 0.0f);
    EXPECT_EQ (fixture.eq.highShelf.s3, 0.9f);
    EXPECT_EQ (fixture.eq.lowShelf.s3, ShelvingFilter::saturate (fixture.eq.highShelf.y1, 0.01f));
}

TEST (YimEq, SaturationIsTheCubicWhereItRisesAndHoldsItsPeakBeyond)
{
    // Between its turning points, about +-12.9, the held saturation is the
    // bare cubic bit for bit; beyond them it stays at the cubic's peak, so
    // it never falls back, but for a rounding step on the flat top (where
    // the bare cubic fed through the history ran away within a few samples).
    const auto cubic = [] (float s, float o) { return s - (s + o) * 0.002f * s * s; };

    for (float offset : { -0.08f, -0.05f, 0.01f, 0.04f, 0.05f })
    {
        const HistorySaturation saturation (offset);
        EXPECT_NEAR (saturation.lowest, -12.91f - offset / 3.0f, 0.01f) << offset;
        EXPECT_NEAR (saturation.highest, 12.91f - offset / 3.0f, 0.01f) << offset;

        for (float s = -12.85f; s <= 12.85f; s += 0.001f)
            ASSERT_EQ (saturation (s), cubic (s, offset)) << s << ", offset " << offset;

        float previous = saturation (-1.0e30f);

        for (float s = -100.0f; s <= 100.0f; s += 0.01f)
        {
            const float y = saturation (s);
            ASSERT_GE (y, previous - 1.0e-5f) << s << ", offset " << offset;   // rounding on the flat top
            ASSERT_LE (std::fabs (y), 8.7f) << s << ", offset " << offset;
            previous = y;
        }

        EXPECT_EQ (saturation (1.0e30f), saturation (saturation.highest)) << offset;
        EXPECT_EQ (saturation (-3.0e38f), saturation (saturation.lowest)) << offset;
    }
}
