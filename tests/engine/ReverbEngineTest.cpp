// The plate as a whole: sizes, defaults, the signal paths and their edge
// cases, derived by hand from the design rather than from the code.

#include "ReverbEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using namespace lumbra;

namespace
{
    // Checks the reverb engine one sample at a time. Helpers build stereo noise or impulse frames,
    // pass each frame through an engine's process() in place, and compare the result bit for bit
    // with a second engine or with values worked out by hand: section lengths, delays, defaults
    // and smoothed gains. Most tests use the reference engine; the typed suite runs the
    // power-bypass and sample-rate tests on both builds. Every engine is set up with initialize()
    // before any field is set, because initialize() restores all defaults. The dither sequence
    // rebuilds the engine's own input noise, so exact expected outputs can be computed outside it.
    struct Frame { float left, right; };

    // A fixed seed gives the same frames on every call, so two engines fed one seed can be
    // compared exactly. Each sample is drawn uniformly from [-level, level).
    std::vector<Frame> noise (int frames, unsigned seed, float level = 0.5f)
    {
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> uniform (-level, level);
        std::vector<Frame> x ((size_t) frames);

        for (auto& f : x)
            f = { uniform (random), uniform (random) };

        return x;
    }

    // Takes x by value and processes that copy in place, so the caller's input stays untouched and
    // can be fed to a second engine.
    template <typename Engine>
    std::vector<Frame> run (Engine& engine, std::vector<Frame> x)
    {
        for (auto& f : x)
            engine.process (&f.left, &f.right);

        return x;
    }

    // Compares the stored bits rather than using ==. So -0 and +0 count as different, and a NaN
    // matches a NaN with the same bits.
    bool sameBits (float a, float b)
    {
        return std::memcmp (&a, &b, sizeof (float)) == 0;
    }

    /** The engine's input noise for its n-th sample since initialize(). */
    std::vector<float> ditherSequence (float rate, int count)
    {
        // A fresh generator, so the values follow the engine's order from initialize() on. Each
        // value is scaled by 1e-9, so it can be added straight to an input sample.
        RandomModulator generator (rate, 1);
        std::vector<float> u ((size_t) count);

        for (auto& v : u)
            v = generator.nextRandom() * 1e-9f;

        return u;
    }

    /** Index of the first output whose magnitude exceeds what the 1e-9 input
        noise alone could produce. */
    int firstResponse (const std::vector<Frame>& y, bool right)
    {
        // The 1e-6 threshold lies far above noise of order 1e-9. The function returns -1 if no
        // sample on that side ever crosses it.
        for (size_t n = 0; n < y.size(); ++n)
            if (std::fabs (right ? y[n].right : y[n].left) > 1.0e-6f)
                return (int) n;

        return -1;
    }

    // Only frame 0 is nonzero; the left and right amplitudes are given separately.
    std::vector<Frame> impulse (int frames, float left, float right)
    {
        std::vector<Frame> x ((size_t) frames, Frame { 0.0f, 0.0f });
        x[0] = { left, right };
        return x;
    }

    // Example: length 10, write index 3 after the write, read index 8. The slot written is 2, and
    // (2 - 8 + 10) % 10 gives 4. Adding length before each % keeps the result non-negative, since
    // % in C++ takes the sign of the dividend.
    int delayBehind (int writeIndexAfter, int readIndex, int length)
    {
        // The read happened before the write index advanced past its slot.
        const int written = (writeIndexAfter - 1 + length) % length;
        return (written - readIndex + length) % length;
    }
} // namespace

// Each TYPED_TEST below runs once for every type in EngineBuilds.
template <typename Engine>
class BothEngines : public ::testing::Test {};

using EngineBuilds = ::testing::Types<ReverbEngine, ReferenceReverbEngine>;
TYPED_TEST_SUITE (BothEngines, EngineBuilds);

TEST (ReverbEngine, SectionLengthsAt441And48Kilohertz)
{
    const struct
    {
        float rate;
        int combsLeft[4], combsRight[4], preDelay, inverse, branch, series[5];
    } tables[] = {
        { 44100.0f, { 2557, 2909, 3371, 3847 }, { 2539, 2939, 3343, 3877 }, 44101, 3989, 4013, { 509, 587, 673, 769, 883 } },
        { 48000.0f, { 2789, 3167, 3671, 4201 }, { 2767, 3203, 3637, 4217 }, 48017, 4327, 4373, { 557, 641, 727, 839, 967 } },
    };

    for (const auto& t : tables)
    {
        ReferenceReverbEngine engine;
        engine.initialize (t.rate);
        const auto& s = engine.plate.sections;

        // The left and right combs differ in length at each rate, while the series all-passes
        // below use one table for both sides.
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ (s.combs.combsLeft[i].getLength(), t.combsLeft[i]) << t.rate << " comb " << i;
            EXPECT_EQ (s.combs.combsRight[i].getLength(), t.combsRight[i]) << t.rate << " comb " << i;
        }

        for (size_t i = 0; i < 5; ++i)
        {
            EXPECT_EQ (s.allpasses.seriesAllpassesLeft[i].getLength(), t.series[i]) << t.rate << " series " << i;
            EXPECT_EQ (s.allpasses.seriesAllpassesRight[i].getLength(), t.series[i]) << t.rate << " series " << i;
        }

        // At both rates each pre-delay line holds slightly more than one second of samples: 44101
        // at 44100 Hz and 48017 at 48000 Hz.
        for (const auto* line : { &s.input.preDelayLeft, &s.input.preDelayRight })
            EXPECT_EQ (line->getLength(), t.preDelay);

        for (const auto* section : { &s.allpasses.inverseAllpassLeft, &s.allpasses.inverseAllpassRight })
            EXPECT_EQ (section->getLength(), t.inverse);

        for (const auto* section : { &s.allpasses.branchAllpassLeft, &s.allpasses.branchAllpassRight })
            EXPECT_EQ (section->getLength(), t.branch);
    }
}

TEST (ReverbEngine, BaseDelaysAndMemoryAt441Kilohertz)
{
    const float expectedMs[] = { 57.434917f, 65.975395f, 75.785828f, 87.055061f, 100.0f };
    ReferenceReverbEngine engine;
    engine.initialize (44100.0f);

    // The five base delays rise to exactly 100 ms for the last one, and each is checked to within
    // 1e-5 ms.
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR (engine.plate.baseDelaysMs[i], expectedMs[i], 1.0e-5f) << i;

    // 136 430 samples of delay memory in all.
    EXPECT_EQ (engine.getMemoryBytes() - sizeof (engine), 136430u * sizeof (float));
}

// Every field is moved off its default and audio is run, so that initialize() has real state to
// clear.
TEST (ReverbEngine, InitializeRestoresEveryDefault)
{
    ReferenceReverbEngine engine;
    engine.initialize (44100.0f);
    engine.dryLevel = 3.0f;
    engine.wetLevel = 0.1f;
    engine.stereoWidth = 0.2f;
    engine.power = 0.5f;
    engine.plate.roomSize = 0.9f;
    engine.plate.preDelay = 0.3f;
    engine.plate.realStereo = true;
    engine.plate.eqLeft.lowShelfGain = 0.1f;
    engine.plate.eqRight.highShelfGain = 0.1f;
    engine.meterLevels[0] = 0.4f;
    run (engine, noise (1000, 1));

    // Initializing again at a different rate from the first call; the expectations below are the
    // defaults.
    engine.initialize (48000.0f);

    EXPECT_EQ (engine.dryLevel, 1.0f);
    EXPECT_EQ (engine.wetLevel, 0.5f);
    EXPECT_EQ (engine.stereoWidth, 1.0f);
    EXPECT_EQ (engine.power, 1.0f);
    EXPECT_EQ (engine.plate.roomSize, 0.5f);
    EXPECT_EQ (engine.plate.preDelay, 0.0f);
    EXPECT_FALSE (engine.plate.realStereo);
    EXPECT_EQ (engine.plate.eqLeft.lowShelfGain, 0.5f);
    EXPECT_EQ (engine.plate.eqRight.highShelfGain, 0.5f);
    EXPECT_EQ (engine.outputPeaks[0], 0.0f);
    EXPECT_EQ (engine.outputPeaks[1], 0.0f);
    EXPECT_EQ (engine.meterLevels[0], 0.0f);
    EXPECT_EQ (engine.drySmoother.value, 0.0f);
    EXPECT_EQ (engine.plate.previousOutput[0], 0.0f);

    // ...and the rebuilt engine sounds exactly like a new one.
    ReferenceReverbEngine fresh;
    fresh.initialize (48000.0f);
    const auto input = noise (4000, 2);
    const auto a = run (engine, input);
    const auto b = run (fresh, input);

    for (size_t n = 0; n < a.size(); ++n)
        ASSERT_TRUE (sameBits (a[n].left, b[n].left) && sameBits (a[n].right, b[n].right)) << n;
}

TEST (ReverbEngine, TwoEnginesGiveIdenticalOutput)
{
    // This checks that output is deterministic in both input modes: two instances given the same
    // settings and input must agree in every bit.
    for (bool realStereo : { false, true })
    {
        ReferenceReverbEngine a, b;
        a.initialize (48000.0f);
        b.initialize (48000.0f);
        a.plate.realStereo = b.plate.realStereo = realStereo;
        a.plate.roomSize = b.plate.roomSize = 0.93f;

        const auto input = noise (48000, 3);
        const auto ya = run (a, input);
        const auto yb = run (b, input);

        for (size_t n = 0; n < ya.size(); ++n)
            ASSERT_TRUE (sameBits (ya[n].left, yb[n].left) && sameBits (ya[n].right, yb[n].right)) << n;

        // A real tail, not silence, and different on the two sides.
        EXPECT_GT (std::fabs (ya.back().left), 1.0e-4f);
        EXPECT_NE (ya.back().left, ya.back().right);
    }
}

TYPED_TEST (BothEngines, PowerOffPassesInputUntouchedAndFreezesTheNetwork)
{
    // Zero, a negative value and NaN are all expected to act as off.
    const float offValues[] = { 0.0f, -1.0f, std::nanf ("") };

    for (float off : offValues)
    {
        TypeParam paused, continuous;
        paused.initialize (44100.0f);
        continuous.initialize (44100.0f);

        const auto before = noise (3000, 4);
        // Both engines get the same history first, so their later outputs can be compared bit for
        // bit.
        run (paused, before);
        run (continuous, before);

        // While off: every sample comes back bit for bit, no noise added.
        paused.power = off;
        const auto input = noise (2000, 5);
        const auto bypassed = run (paused, input);

        for (size_t n = 0; n < input.size(); ++n)
            ASSERT_TRUE (sameBits (bypassed[n].left, input[n].left) && sameBits (bypassed[n].right, input[n].right))
                << "power " << off << " sample " << n;

        // Back on, the reverberation continues as if the pause never happened.
        paused.power = 1.0f;
        const auto after = noise (3000, 6);
        // The paused engine must now equal the one that never saw the 2000 bypassed frames. So
        // while power was off, nothing in the network advanced, including the dither position.
        const auto a = run (paused, after);
        const auto b = run (continuous, after);

        for (size_t n = 0; n < a.size(); ++n)
            ASSERT_TRUE (sameBits (a[n].left, b[n].left) && sameBits (a[n].right, b[n].right))
                << "power " << off << " sample " << n;
    }
}

TEST (ReverbEngine, OnePointerEqualsTheRightResultOfTheSameSignalOnBothSides)
{
    // One shared location x: the noise is added twice, so the network hears
    // x + 2u on both inputs, and the right wet value replaces the left one.
    // A two-pointer engine fed x + u on both sides hears the same, and at
    // full width its right output is (x + 2u) * dry + wet * sumR too.
    const float rate = 44100.0f;
    const auto input = noise (6000, 7);
    const auto u = ditherSequence (rate, (int) input.size());

    for (float width : { 1.0f, 0.3f })
    {
        ReferenceReverbEngine single, pair;
        single.initialize (rate);
        pair.initialize (rate);
        single.stereoWidth = width;
        single.wetLevel = pair.wetLevel = 0.8f;
        single.plate.roomSize = pair.plate.roomSize = 0.9f;

        for (size_t n = 0; n < input.size(); ++n)
        {
            float x = input[n].left;
            single.process (&x, &x);

            // The pair receives the left input plus the dither on both sides; the engine adds the
            // dither again inside.
            Frame f { input[n].left + u[n], input[n].left + u[n] };
            pair.process (&f.left, &f.right);

            // At width 1 the two results must match exactly; at 0.3 they may differ by a relative
            // 1e-5.
            if (width == 1.0f)
                ASSERT_TRUE (sameBits (x, f.right)) << n;
            else   // wet * (wa + wb) rounds differently from wet alone
                ASSERT_NEAR (x, f.right, 1.0e-5f * (1.0f + std::fabs (x))) << n;
        }
    }
}

TEST (ReverbEngine, FirstResponseComesTwoSamplesLateInMonoAndAfterThePreDelayInStereo)
{
    // In mono the first response comes at sample 2 whatever the pre-delay is. In stereo the
    // pre-delay D adds to the equaliser's two samples: 1 + 2 = 3, and 22050 + 2 = 22052.
    const struct { bool realStereo; float preDelay; int expected; } cases[] = {
        { false, 0.0f, 2 }, { false, 0.5f, 2 }, { false, 1.0f, 2 },
        { true, 0.0f, 3 },                 // D = 1, plus the equaliser's two
        { true, 0.5f, 22052 },             // D = floor(44099 * 0.5 + 1) = 22050
    };

    for (const auto& c : cases)
    {
        ReferenceReverbEngine engine;
        engine.initialize (44100.0f);
        // Dry is 0, so the impulse's own dry sample cannot count as a response; only the wet path
        // does.
        engine.dryLevel = 0.0f;
        engine.plate.realStereo = c.realStereo;
        engine.plate.preDelay = c.preDelay;

        const auto y = run (engine, impulse (c.expected + 100, 1.0f, 1.0f));
        EXPECT_EQ (firstResponse (y, false), c.expected) << "stereo " << c.realStereo << " pre " << c.preDelay;
        EXPECT_EQ (firstResponse (y, true), c.expected) << "stereo " << c.realStereo << " pre " << c.preDelay;
    }
}

TEST (ReverbEngine, MonoModeLeavesTheRightInputPathStillUntilStereoResumesIt)
{
    ReferenceReverbEngine engine;
    engine.initialize (44100.0f);
    run (engine, noise (500, 8));

    const auto& s = engine.plate.sections;
    // After 500 mono frames only the left pre-delay line has advanced. The right line and the
    // right equaliser's state have not moved.
    EXPECT_EQ (s.input.preDelayLeft.getWriteIndex(), 500);
    EXPECT_EQ (s.input.preDelayRight.getWriteIndex(), 0);
    EXPECT_EQ (engine.plate.eqRight.highShelf.y1, 0.0f);

    engine.plate.realStereo = true;
    run (engine, noise (10, 9));
    // Switching to stereo moves the right line on from 0 to 10. It picks up where it stopped
    // rather than jumping ahead.
    EXPECT_EQ (s.input.preDelayRight.getWriteIndex(), 10);
}

TEST (ReverbEngine, RoomSizeOneTurnsDampingOffAndStretchesTheDelays)
{
    ReferenceReverbEngine engine;
    engine.initialize (44100.0f);
    engine.plate.roomSize = 1.0f;
    engine.plate.realStereo = true;

    const auto& s = engine.plate.sections;

    for (int n = 0; n < 20000; ++n)
    {
        // Seeding with the frame index gives each frame new noise that stays reproducible.
        Frame f = noise (1, (unsigned) n)[0];
        engine.process (&f.left, &f.right);

        for (const auto* combs : { &s.combs.combsLeft, &s.combs.combsRight })
            for (const auto& comb : *combs)
            {
                // No damping: the low-pass state is just the last read.
                ASSERT_EQ (comb.getDampingState(), comb.getReader().interpolationState);

                // Delay between 97.2 % and 100 % of the line (plus overshoot).
                const int delay = delayBehind (comb.getWriteIndex(), comb.getReader().readIndex, comb.getLength());
                // Example for the first left comb at 44.1 kHz: 0.972 * (2557 - 2) = 2483.46, which
                // floors to 2483.
                ASSERT_GE (delay, (int) std::floor (0.972f * (float) (comb.getLength() - 2)));
                ASSERT_LE (delay, comb.getLength());
            }

        // The branch all-pass reads its whole line less one sample.
        const auto& branch = s.allpasses.branchAllpassLeft;
        // The branch line is 4013 samples long, so reading its whole line less one gives 4012.
        ASSERT_EQ (delayBehind (branch.getWriteIndex(), branch.getReader().readIndex, branch.getLength()), 4012);
    }
}

TEST (ReverbEngine, WidthZeroMakesTheWetSignalMono)
{
    ReferenceReverbEngine engine;
    engine.initialize (44100.0f);
    engine.dryLevel = 0.0f;
    engine.stereoWidth = 0.0f;
    engine.plate.realStereo = true;

    const auto y = run (engine, noise (5000, 10));

    // With dry at 0 and width at 0, the two output channels must carry identical bits.
    for (size_t n = 0; n < y.size(); ++n)
        ASSERT_TRUE (sameBits (y[n].left, y[n].right)) << n;
    // Makes sure the identical channels are a real tail, not silence.
    EXPECT_GT (std::fabs (y.back().left), 1.0e-4f);
}

TEST (ReverbEngine, WetZeroLeavesTheSmoothedDryAndThePeaksAlone)
{
    const float rate = 44100.0f;
    ReferenceReverbEngine engine;
    engine.initialize (rate);
    engine.wetLevel = 0.0f;
    engine.dryLevel = 2.0f;
    engine.outputPeaks[0] = 0.7f;
    engine.outputPeaks[1] = 0.6f;

    const auto input = noise (300, 11);
    const auto u = ditherSequence (rate, (int) input.size());
    ParameterSmoother dry (rate);

    const auto y = run (engine, input);

    for (size_t n = 0; n < y.size(); ++n)
    {
        // The smoother is ticked once per sample, in step with the engine.
        const float gain = dry.tick (2.0f);
        ASSERT_EQ (y[n].left, (input[n].left + u[n]) * gain + 0.0f) << n;
        ASSERT_EQ (y[n].right, ((input[n].right + u[n]) * gain) + 0.0f) << n;
    }

    // The first sample already has the smoothed gain 2 / (k + 1).
    EXPECT_EQ (y[0].left, (input[0].left + u[0]) * (2.0f * (1.0f / 301.0f)));
    // The peaks set by hand before the run are unchanged after it.
    EXPECT_EQ (engine.outputPeaks[0], 0.7f);
    EXPECT_EQ (engine.outputPeaks[1], 0.6f);
}

TEST (ReverbEngine, PeaksFollowTheLargestWetOutput)
{
    ReferenceReverbEngine engine;
    engine.initialize (44100.0f);
    // With dry at 0 the output is the wet signal alone. Each peak must then equal the largest
    // magnitude seen on its channel, with no decay.
    engine.dryLevel = 0.0f;
    engine.plate.realStereo = true;

    const auto y = run (engine, noise (10000, 12));
    float maxLeft = 0.0f, maxRight = 0.0f;

    for (const auto& f : y)
    {
        maxLeft = std::max (maxLeft, std::fabs (f.left));
        maxRight = std::max (maxRight, std::fabs (f.right));
    }

    // Makes sure the peak check above compares real signal, not zeros.
    EXPECT_GT (maxLeft, 0.0f);
    EXPECT_EQ (engine.outputPeaks[0], maxLeft);
    EXPECT_EQ (engine.outputPeaks[1], maxRight);
}

TYPED_TEST (BothEngines, AnyRateBuildsAndRunsWithinItsBuffers)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Zero, negative, NaN and negative-infinite rates are built as 44100. Rates below 1000 are
    // raised to 1000, rates above 1536000 are held there, and 44100.7 is kept as given.
    const struct { float requested, built; } rates[] = {
        { 0.0f, 44100.0f }, { -48000.0f, 44100.0f }, { std::nanf (""), 44100.0f }, { -inf, 44100.0f },
        { 1.0f, 1000.0f }, { 0.25f, 1000.0f }, { 999.0f, 1000.0f },
        { 8000.0f, 8000.0f }, { 11025.0f, 11025.0f }, { 22050.0f, 22050.0f }, { 44100.0f, 44100.0f },
        { 88200.0f, 88200.0f }, { 96000.0f, 96000.0f }, { 176400.0f, 176400.0f }, { 192000.0f, 192000.0f },
        { 384000.0f, 384000.0f }, { 768000.0f, 768000.0f }, { 44100.7f, 44100.7f },
        { 5.0e6f, 1536000.0f }, { inf, 1536000.0f },
    };

    // Parameters at and beyond their ends, including values hosts should
    // never send: none of them may take a read or write outside a buffer.
    const float roomSizes[] = { 0.1f, 1.0f, 2.0f, -1.0f, std::nanf (""), inf };
    const float preDelays[] = { 0.0f, 1.0f, 5.0f, -3.0f, std::nanf (""), -inf };

    for (const auto& r : rates)
    {
        TypeParam engine;
        engine.initialize (r.requested);
        EXPECT_EQ (engine.getSampleRate(), r.built) << r.requested;

        engine.plate.realStereo = true;
        engine.plate.roomSize = 1.0f;
        engine.plate.preDelay = 1.0f;
        const auto y = run (engine, noise (4000, 13));
        // Even at the extreme rates, with room size and pre-delay at 1 in stereo, the last output
        // is finite.
        EXPECT_TRUE (std::isfinite (y.back().left) && std::isfinite (y.back().right)) << r.requested;

        // Pairs roomSizes[i] with preDelays[i] and alternates the input mode. No expectation
        // follows these runs; they pass by finishing.
        for (size_t i = 0; i < std::size (roomSizes); ++i)
        {
            engine.plate.roomSize = roomSizes[i];
            engine.plate.preDelay = preDelays[i];
            engine.plate.realStereo = (i % 2) == 0;
            run (engine, noise (300, 14));
        }
    }
}
