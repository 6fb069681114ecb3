// Values that are not finite numbers: an input sample that is NaN or
// infinite is taken as silence by every build of the engine, and no field
// value, however wild, leaves the engine in a state it cannot leave again.

#include "ReverbEngine.h"
#include "ValueGuards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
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
        The plate starts long and with a pre-delay of about 50 ms. */
    struct Scenario
    {
        bool realStereo = true;
        bool oneChannel = false;
        std::vector<FieldChange> changes;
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
        engine->plate.roomSize = 0.9f;
        engine->plate.preDelay = 0.05f;
        engine->plate.realStereo = s.realStereo;

        // Blocks of up to 64 frames, cut wherever a field changes.
        for (int n = 0; n < frames;)
        {
            int end = std::min (n + 64, frames);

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

    const float nonFinite[] = { notANumber, -notANumber, infinity, -infinity };
    const Place places[] = { Place::left, Place::right, Place::both, Place::oneChannel };
} // namespace

INSTANTIATE_TEST_SUITE_P (Builds, NonFinite,
                          ::testing::Values (Build::reference, Build::fastBaseline, Build::fastAvx2),
                          [] (const auto& info)
                          {
                              switch (info.param)
                              {
                                  case Build::reference: return "reference";
                                  case Build::fastBaseline: return "baseline";
                                  case Build::fastAvx2: return "avx2";
                              }

                              return "";
                          });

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
    // fed with quiet noise can be.
    const struct { Field field; const char* name; float normal; bool finiteWhileSet; } fields[] = {
        { Field::dryLevel, "dryLevel", 1.0f, true },
        { Field::wetLevel, "wetLevel", 0.5f, false },
        { Field::stereoWidth, "stereoWidth", 1.0f, false },
        { Field::power, "power", 1.0f, true },
        { Field::roomSize, "roomSize", 0.9f, true },
        { Field::preDelay, "preDelay", 0.05f, true },
        { Field::lowShelfGain, "lowShelfGain", 0.5f, true },
        { Field::highShelfGain, "highShelfGain", 0.5f, true },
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

                EXPECT_EQ (firstOutside (y, backAt, frames, loudestNormalOutput), -1) << what;
            }
        }
    }
}
