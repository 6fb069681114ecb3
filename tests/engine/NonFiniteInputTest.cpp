// Values that are not finite numbers: an input sample that is NaN or
// infinite is taken as silence by every build of the engine, and no field
// value, however wild, leaves the engine in a state it cannot leave again.
// Finite but loud samples, up to the largest float, leave the output finite
// and bounded, and the plate reverberates as before once they have passed.

#include "LogScaled.h"
#include "ReverbEngine.h"
#include "ValueGuards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace lumbra;

namespace
{
    constexpr float rate = 44100.0f;
    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();
    constexpr int frames = 13230;      // 0.3 s: longer than the pre-delay below
    constexpr int eventFrame = 1000;   // inside the noise, so the tail is full

    bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

    enum class Build { reference, fastBaseline, fastAvx2 };

    /** Where a bad sample lands: one channel of a pair, both, or the one
        location a one-channel layout passes as left and right. */
    enum class Place { left, right, both, oneChannel };

    const char* nameOf (Place place)
    {
        switch (place)
        {
            case Place::left: return "left";
            case Place::right: return "right";
            case Place::both: return "both";
            case Place::oneChannel: return "one channel";
        }

        return "";
    }

    enum class Field { dryLevel, wetLevel, stereoWidth, power, roomSize, preDelay, lowShelfGain, highShelfGain };

    template <typename Engine>
    void setField (Engine& engine, Field field, float value)
    {
        auto& plate = engine.plate;

        switch (field)
        {
            case Field::dryLevel: engine.dryLevel = value; break;
            case Field::wetLevel: engine.wetLevel = value; break;
            case Field::stereoWidth: engine.stereoWidth = value; break;
            case Field::power: engine.power = value; break;
            case Field::roomSize: plate.roomSize = value; break;
            case Field::preDelay: plate.preDelay = value; break;
            case Field::lowShelfGain: plate.eqLeft.lowShelfGain = value; plate.eqRight.lowShelfGain = value; break;
            case Field::highShelfGain: plate.eqLeft.highShelfGain = value; plate.eqRight.highShelfGain = value; break;
        }
    }

    struct FieldChange
    {
        int frame;
        Field field;
        float value;
    };

    /** One run: the input mode, the layout and field changes between samples.
        The plate starts long, unless roomSize says otherwise, and with a
        pre-delay of about 50 ms. */
    struct Scenario
    {
        bool realStereo = true;
        bool oneChannel = false;
        std::vector<FieldChange> changes;
        float roomSize = 0.9f;
    };

    struct Channels
    {
        std::vector<float> left, right;
    };

    /** Noise for a third of the run, then silence, where the tail decays. */
    Channels noiseThenSilence (unsigned seed)
    {
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> uniform (-0.3f, 0.3f);
        Channels x { std::vector<float> ((size_t) frames, 0.0f), std::vector<float> ((size_t) frames, 0.0f) };

        for (size_t n = 0; n < (size_t) frames / 3; ++n)
        {
            x.left[n] = uniform (random);
            x.right[n] = uniform (random);
        }

        return x;
    }

    /** Writes value at frame n where place says; a one-channel run uses the
        left channel alone. */
    void put (Channels& x, int n, Place place, float value)
    {
        if (place != Place::right)
            x.left[(size_t) n] = value;

        if (place == Place::right || place == Place::both)
            x.right[(size_t) n] = value;
    }

    template <typename Engine>
    Channels renderWith (const Scenario& s, Channels x)
    {
        auto engine = std::make_unique<Engine>();
        engine->initialize (rate);
        engine->plate.roomSize = s.roomSize;
        engine->plate.preDelay = 0.05f;
        engine->plate.realStereo = s.realStereo;
        const int length = (int) x.left.size();

        // Blocks of up to 64 frames, cut wherever a field changes.
        for (int n = 0; n < length;)
        {
            int end = std::min (n + 64, length);

            for (const auto& change : s.changes)
            {
                if (change.frame == n)
                    setField (*engine, change.field, change.value);
                else if (change.frame > n)
                    end = std::min (end, change.frame);
            }

            if (s.oneChannel)
                engine->processBlock (x.left.data() + n, end - n);
            else
                engine->processBlock (x.left.data() + n, x.right.data() + n, end - n);

            n = end;
        }

        if (s.oneChannel)
            x.right = x.left;

        return x;
    }

    Channels render (Build build, const Scenario& s, const Channels& x)
    {
        if (build == Build::reference)
            return renderWith<ReferenceReverbEngine> (s, x);

        setLaneInstructionSet (build == Build::fastAvx2 ? LaneInstructionSet::avx2 : LaneInstructionSet::baseline);
        return renderWith<ReverbEngine> (s, x);
    }

    /** The first frame from `from` on where the outputs differ in any bit,
        or -1. */
    int firstDifference (const Channels& a, const Channels& b, int from = 0)
    {
        for (int n = from; n < frames; ++n)
        {
            const auto i = (size_t) n;

            if (! sameBits (a.left[i], b.left[i]) || ! sameBits (a.right[i], b.right[i]))
                return n;
        }

        return -1;
    }

    /** The first frame in [from, to) whose output is not a finite number or
        exceeds the limit, or -1. */
    int firstOutside (const Channels& y, int from, int to, float limit = std::numeric_limits<float>::max())
    {
        for (int n = from; n < to; ++n)
        {
            const auto i = (size_t) n;

            if (! (std::fabs (y.left[i]) <= limit && std::fabs (y.right[i]) <= limit))
                return n;
        }

        return -1;
    }

    std::string describe (float value, Place place, bool realStereo)
    {
        return std::to_string (value) + " " + nameOf (place) + (realStereo ? ", real stereo" : ", mono input");
    }

    /** Runs a test once with each build: the reference and the lane loop
        for each instruction set this processor has. */
    class NonFinite : public ::testing::TestWithParam<Build>
    {
    protected:
        void SetUp() override
        {
            if (GetParam() == Build::fastAvx2 && ! supportsLaneInstructionSet (LaneInstructionSet::avx2))
                GTEST_SKIP() << "this processor cannot run the AVX2 build";
        }

        void TearDown() override { setLaneInstructionSet (original); }

        const LaneInstructionSet original = getLaneInstructionSet();
    };

    /** The same runs for loud but finite input samples. */
    class LoudInput : public NonFinite
    {
    };

    const float nonFinite[] = { notANumber, -notANumber, infinity, -infinity };
    const Place places[] = { Place::left, Place::right, Place::both, Place::oneChannel };

    const float loud[] = { 50.0f, 100.0f, 1.0e6f, 1.0e30f, -1.0e30f,
                           std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest() };

    /** The wet output never leaves this after a loud sample: the equaliser's
        history is held within about +-8.6 and the plate's gain is modest.
        Without the hold the same samples ran away to 1e30 or NaN. */
    constexpr float loudestWetOutput = 250.0f;

    std::string buildName (const ::testing::TestParamInfo<Build>& info)
    {
        switch (info.param)
        {
            case Build::reference: return "reference";
            case Build::fastBaseline: return "baseline";
            case Build::fastAvx2: return "avx2";
        }

        return "";
    }

    /** `frames` of silence with a 1 at `at` on both channels, or nowhere. */
    Channels silenceWithImpulse (int length, int at)
    {
        Channels x { std::vector<float> ((size_t) length, 0.0f), std::vector<float> ((size_t) length, 0.0f) };

        if (at >= 0)
            put (x, at, Place::both, 1.0f);

        return x;
    }
} // namespace

INSTANTIATE_TEST_SUITE_P (Builds, NonFinite,
                          ::testing::Values (Build::reference, Build::fastBaseline, Build::fastAvx2), buildName);
INSTANTIATE_TEST_SUITE_P (Builds, LoudInput,
                          ::testing::Values (Build::reference, Build::fastBaseline, Build::fastAvx2), buildName);

TEST (ValueGuards, PassFiniteValuesBitForBitAndReplaceTheRest)
{
    const float finite[] = { 0.0f, -0.0f, 1.0e-45f, -1.0e-38f, 0.3f, -21.0f,
                             std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest() };

    for (float x : finite)
        EXPECT_TRUE (sameBits (finiteOrZero (x), x)) << x;

    for (float x : nonFinite)
        EXPECT_TRUE (sameBits (finiteOrZero (x), 0.0f)) << x;

    const struct { float x, held; } holds[] = {
        { 0.0f, 0.0f }, { 0.25f, 0.25f }, { 1.0f, 1.0f }, { 1.0000001f, 1.0f }, { -1.0e-45f, 0.0f },
        { 1.0e30f, 1.0f }, { -1.0e30f, 0.0f }, { infinity, 1.0f }, { -infinity, 0.0f }, { notANumber, 0.0f }, { -notANumber, 0.0f },
    };

    for (const auto& h : holds)
        EXPECT_TRUE (sameBits (heldTo (h.x, 0.0f, 1.0f), h.held)) << h.x;
}

TEST_P (NonFinite, OneSampleIsTakenAsSilenceAndEverythingAfterItIsUntouched)
{
    for (float value : nonFinite)
    {
        for (Place place : places)
        {
            for (bool realStereo : { false, true })
            {
                const Scenario s { realStereo, place == Place::oneChannel, {} };
                Channels bad = noiseThenSilence (7);
                Channels silent = bad;
                put (bad, eventFrame, place, value);
                put (silent, eventFrame, place, 0.0f);

                const Channels y = render (GetParam(), s, bad);
                const Channels expected = render (GetParam(), s, silent);

                // From the bad sample itself on, dry and wet, the output is
                // the output of a 0 there, so it is finite throughout.
                EXPECT_EQ (firstDifference (y, expected), -1) << describe (value, place, realStereo);
                EXPECT_EQ (firstOutside (y, 0, frames), -1) << describe (value, place, realStereo);
            }
        }
    }
}

TEST_P (NonFinite, ABurstIsTakenAsSilenceToo)
{
    for (bool oneChannel : { false, true })
    {
        for (bool realStereo : { false, true })
        {
            // 300 bad samples of every kind, landing left, right or on both.
            Channels bad = noiseThenSilence (11);
            Channels silent = bad;
            std::mt19937 random (3);

            for (int n = eventFrame; n < eventFrame + 300; ++n)
            {
                const Place place = oneChannel ? Place::oneChannel : places[random() % 3];
                put (bad, n, place, nonFinite[random() % 4]);
                put (silent, n, place, 0.0f);
            }

            const Scenario s { realStereo, oneChannel, {} };
            const Channels y = render (GetParam(), s, bad);

            EXPECT_EQ (firstDifference (y, render (GetParam(), s, silent)), -1)
                << (oneChannel ? "one channel" : "two channels") << (realStereo ? ", real stereo" : ", mono input");
            EXPECT_EQ (firstOutside (y, 0, frames), -1);
        }
    }
}

TEST_P (NonFinite, WithPowerOffASampleThatIsNotANumberPassesUntouched)
{
    // Off is a bypass: the sample comes back as it went in.  The network did
    // not see it, so once power returns it goes on as after any other sample.
    for (float value : nonFinite)
    {
        const Scenario s { true, false, { { eventFrame, Field::power, 0.0f }, { eventFrame + 1, Field::power, 1.0f } } };
        Channels bad = noiseThenSilence (5);
        Channels silent = bad;
        put (bad, eventFrame, Place::both, value);
        put (silent, eventFrame, Place::both, 0.0f);

        const Channels y = render (GetParam(), s, bad);

        EXPECT_TRUE (sameBits (y.left[eventFrame], value) && sameBits (y.right[eventFrame], value)) << value;
        EXPECT_EQ (firstDifference (y, render (GetParam(), s, silent), eventFrame + 1), -1) << value;
        EXPECT_EQ (firstOutside (y, eventFrame + 1, frames), -1) << value;
    }
}

TEST_P (NonFinite, WildFieldValuesNeverLeaveTheOutputNonFiniteOnceSetBack)
{
    // Each field in turn is set to a wild value for about 90 ms, then back.
    // Those the engine holds to a range keep the output finite even while
    // they stand; wetLevel and stereoWidth only scale the samples for which
    // they stand.  Afterwards the output is finite and as loud as a plate
    // fed with quiet noise can be; only the dry gain, which the smoother
    // follows as given up to 1e30, glides back from a huge finite value over
    // about a second (DryLevelFarBeyondAnyGainIsFollowedAndForgotten).
    const struct { Field field; const char* name; float normal; bool finiteWhileSet; bool glidesBack; } fields[] = {
        { Field::dryLevel, "dryLevel", 1.0f, true, true },
        { Field::wetLevel, "wetLevel", 0.5f, false, false },
        { Field::stereoWidth, "stereoWidth", 1.0f, false, false },
        { Field::power, "power", 1.0f, true, false },
        { Field::roomSize, "roomSize", 0.9f, true, false },
        { Field::preDelay, "preDelay", 0.05f, true, false },
        { Field::lowShelfGain, "lowShelfGain", 0.5f, true, false },
        { Field::highShelfGain, "highShelfGain", 0.5f, true, false },
    };
    const float wild[] = { notANumber, infinity, -infinity, 1.0e30f, -1.0e30f };
    constexpr int setAt = 2000, backAt = 6000;
    constexpr float loudestNormalOutput = 100.0f;

    for (const auto& f : fields)
    {
        for (float value : wild)
        {
            for (bool realStereo : { false, true })
            {
                const Scenario s { realStereo, false, { { setAt, f.field, value }, { backAt, f.field, f.normal } } };
                const Channels y = render (GetParam(), s, noiseThenSilence (9));
                const std::string what = std::string (f.name) + " at " + std::to_string (value)
                                       + (realStereo ? ", real stereo" : ", mono input");

                if (f.finiteWhileSet)
                {
                    EXPECT_EQ (firstOutside (y, setAt, backAt), -1) << what;
                }

                const bool gliding = f.glidesBack && std::isfinite (value);
                EXPECT_EQ (firstOutside (y, backAt, frames, gliding ? std::numeric_limits<float>::max() : loudestNormalOutput), -1) << what;
            }
        }
    }
}

TEST_P (NonFinite, DryLevelOutsideZeroToOneReachesTheOutputAsGiven)
{
    // The dry gain is the smoothed dryLevel, whatever its value: 8421 (the
    // mapping of a parameter value of 2), a slightly negative gain, 32.5.
    // With the wet level at 0 each output sample is the dithered input
    // times that gain, exactly.
    for (float gain : { logScaled (4.0f), -0.05f, 32.5f })
    {
        const Scenario s { true, false, { { 0, Field::dryLevel, gain }, { 0, Field::wetLevel, 0.0f } } };
        const Channels x = noiseThenSilence (13);
        const Channels y = render (GetParam(), s, x);

        RandomModulator dither (rate, 1);
        ParameterSmoother smoother (rate);
        int firstWrong = -1;

        for (int n = 0; n < frames && firstWrong < 0; ++n)
        {
            const auto i = (size_t) n;
            const float u = dither.nextRandom() * 1e-9f;
            const float dry = smoother.tick (gain);

            if (y.left[i] != (x.left[i] + u) * dry || y.right[i] != (x.right[i] + u) * dry)
                firstWrong = n;
        }

        EXPECT_EQ (firstWrong, -1) << "dry gain " << gain;
    }
}

TEST_P (NonFinite, DryLevelFarBeyondAnyGainIsFollowedAndForgotten)
{
    // A finite dryLevel is followed up to a magnitude of 1e30, where the
    // smoother's arithmetic is still far from overflowing; beyond that it
    // is held there, and a NaN or an infinity counts as 0.  Once the field
    // is set back the smoother glides back to it.
    const struct { float value, followed; } cases[] = {
        { 1.0e30f, 1.0e30f }, { -1.0e30f, -1.0e30f }, { std::numeric_limits<float>::max(), 1.0e30f },
        { std::numeric_limits<float>::lowest(), -1.0e30f }, { infinity, 0.0f }, { -infinity, 0.0f }, { notANumber, 0.0f },
    };

    for (const auto& c : cases)
    {
        ReferenceReverbEngine reference;
        ReverbEngine fast;
        auto run = [&] (auto& engine)
        {
            engine.initialize (rate);
            std::vector<float> left ((size_t) frames, 0.25f), right ((size_t) frames, -0.25f);
            engine.dryLevel = c.value;
            engine.processBlock (left.data(), right.data(), frames);

            ParameterSmoother expected (rate);
            for (int n = 0; n < frames; ++n)
                expected.tick (c.followed);

            EXPECT_EQ (engine.drySmoother.value, expected.value) << c.value;
            EXPECT_EQ (firstOutside ({ left, right }, 0, frames), -1) << c.value;

            // 0.6 s after it is set back to 1 the gain is 1 again, as near
            // as the smoother's rounding ever comes (within 1e-4 from either
            // side, from 0 as well).
            engine.dryLevel = 1.0f;

            for (int run = 0; run < 2; ++run)
                engine.processBlock (left.data(), right.data(), frames);

            EXPECT_NEAR (engine.drySmoother.value, 1.0f, 1.0e-4f) << c.value;
        };

        if (GetParam() == Build::reference)
            run (reference);
        else
            run (fast);
    }
}

TEST_P (LoudInput, OneLoudSampleLeavesTheOutputFiniteAndBounded)
{
    // The sample itself comes out through the dry path; after it, only the
    // wet output carries it, held within loudestWetOutput.
    for (float value : loud)
    {
        for (Place place : places)
        {
            for (bool realStereo : { false, true })
            {
                const Scenario s { realStereo, place == Place::oneChannel, {} };
                Channels x = noiseThenSilence (7);
                put (x, eventFrame, place, value);

                const Channels y = render (GetParam(), s, x);

                EXPECT_EQ (firstOutside (y, 0, frames), -1) << describe (value, place, realStereo);
                EXPECT_EQ (firstOutside (y, eventFrame + 1, frames, loudestWetOutput), -1) << describe (value, place, realStereo);
            }
        }
    }
}

TEST_P (LoudInput, ABurstOfLoudSamplesLeavesTheOutputFiniteAndBounded)
{
    for (bool oneChannel : { false, true })
    {
        for (bool realStereo : { false, true })
        {
            // 300 loud samples of every size and sign, left, right or both.
            Channels x = noiseThenSilence (11);
            std::mt19937 random (5);
            const int burstEnd = eventFrame + 300;

            for (int n = eventFrame; n < burstEnd; ++n)
                put (x, n, oneChannel ? Place::oneChannel : places[random() % 3], loud[random() % std::size (loud)]);

            const Scenario s { realStereo, oneChannel, {} };
            const Channels y = render (GetParam(), s, x);
            const std::string what = std::string (oneChannel ? "one channel" : "two channels") + (realStereo ? ", real stereo" : ", mono input");

            EXPECT_EQ (firstOutside (y, 0, frames), -1) << what;
            EXPECT_EQ (firstOutside (y, burstEnd, frames, loudestWetOutput), -1) << what;
        }
    }
}

TEST_P (LoudInput, AfterALoudSampleThePlateReverberatesATestImpulseAsBefore)
{
    // A second after the loud sample, a test impulse: what the impulse adds
    // to the output of the engine that had the loud sample is the plate's
    // response to that impulse alone, to a thousandth of its peak.  (The
    // plate is linear but for the saturation, which the quiet tail by then
    // barely touches.)  Without the hold, the loud sample left nothing but
    // NaN or a runaway and no response at all.
    constexpr int length = 3 * (int) rate;
    constexpr int impulseAt = 2 * (int) rate;

    for (float value : { 100.0f, 1.0e30f, std::numeric_limits<float>::max() })
    {
        for (bool realStereo : { false, true })
        {
            Scenario s { realStereo, false, {} };
            s.roomSize = 0.5f;

            Channels loudAndImpulse = silenceWithImpulse (length, impulseAt);
            Channels loudAlone = silenceWithImpulse (length, -1);
            put (loudAndImpulse, eventFrame, Place::both, value);
            put (loudAlone, eventFrame, Place::both, value);

            const Channels a = render (GetParam(), s, loudAndImpulse);
            const Channels b = render (GetParam(), s, loudAlone);
            const Channels response = render (GetParam(), s, silenceWithImpulse (length, impulseAt));

            float peak = 0.0f, largestDeviation = 0.0f;

            for (size_t n = impulseAt + 1; n < (size_t) length; ++n)
            {
                for (auto channel : { &Channels::left, &Channels::right })
                {
                    const float added = (a.*channel)[n] - (b.*channel)[n];
                    peak = std::max (peak, std::fabs ((response.*channel)[n]));
                    largestDeviation = std::max (largestDeviation, std::fabs (added - (response.*channel)[n]));
                }
            }

            const std::string what = std::to_string (value) + (realStereo ? ", real stereo" : ", mono input");
            EXPECT_GT (peak, 0.01f) << what;
            EXPECT_LE (largestDeviation, peak * 1.0e-3f) << what;
        }
    }
}
