// The lane-parallel engine the plug-in runs against the readable reference:
// every output sample must be the same bit for bit, over minutes of audio,
// every factory program, four sample rates, both input modes, one and two
// channels, power toggling, parameter changes between samples and block
// sizes from 1 to 4096.

#include "LogScaled.h"
#include "ReverbEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

using namespace lumbra;

namespace
{
    /** The processor's parameter values of one program (indices 1..9). */
    struct ProgramValues
    {
        const char* name;
        // Fields in parameter order 1..9; applyProgram reads them in this order, so moving a field
        // changes which parameter it sets.
        float dry, wet, roomSize, preDelay, lowShelf, highShelf, width, realStereo, power;
    };

    // Normalised control values that setParameter maps to engine fields; width 0 marks the mono
    // programs, and a realStereo of 0 only turns real stereo off.
    const ProgramValues factoryPrograms[] = {
        { "Stereo Plate", 0.5f, 0.230000004f, 0.41200003f, 0.0f, 0.89200002f, 0.328000009f, 1.0f, 1.0f, 1.0f },
        { "Short Stereo Plate", 0.5f, 0.32100001f, 0.236000016f, 0.0f, 1.0f, 0.316000015f, 1.0f, 1.0f, 1.0f },
        { "High Plate", 0.504000008f, 0.245000005f, 0.460000008f, 0.0f, 0.572000027f, 1.0f, 1.0f, 1.0f, 1.0f },
        { "Long Mono Plate", 0.5f, 0.363000005f, 0.756000042f, 0.0f, 0.968000054f, 0.388000011f, 0.0f, 1.0f, 1.0f },
        { "Big Fx Plate", 0.5f, 0.310000002f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f },
        { "Air Plate", 0.5f, 0.157000005f, 0.668000042f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f },
        { "Bass Plate", 0.5f, 0.33100003f, 0.604000032f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f },
        { "Mono Air Plate", 0.5f, 0.32100001f, 0.524000049f, 0.0f, 0.504000008f, 0.508000016f, 0.0f, 1.0f, 1.0f },
        { "Short Mono Plate", 0.5f, 0.352000028f, 0.228000015f, 0.0720000044f, 0.824000061f, 0.064000003f, 0.0f, 1.0f, 1.0f },
        { "Gentle Plate", 0.5f, 0.266000003f, 0.340000004f, 0.0f, 0.756000042f, 0.248000011f, 1.0f, 1.0f, 1.0f },
    };

    // c works out to logScaled applied twice (once to 1 - v, then to 1 - b), and (1 - c) * 0.9 +
    // 0.1 maps it onto 0.1..1: c = 0 gives 1.0 and c = 1 gives 0.1.
    float roomSizeFor (float v)
    {
        const float a = logScaled (1.0f - v);
        const float b = 1.0f - a;
        const float c = logScaled (1.0f - b);
        return (1.0f - c) * 0.9f + 0.1f;
    }

    /** Writes parameter index 1..9 with value v into an engine, as the
        processor maps it. */
    template <typename Engine>
    void setParameter (Engine& engine, int index, float v)
    {
        // A template, so the same mapping is written into ReverbEngine and ReferenceReverbEngine,
        // which must expose the same field names.
        auto& plate = engine.plate;

        switch (index)
        {
            // Dry and wet pass 2v to logScaled, so the control's midpoint 0.5 becomes logScaled
            // (1).
            case 1: engine.dryLevel = logScaled (2.0f * v); break;
            case 2: engine.wetLevel = logScaled (2.0f * v); break;
            case 3: plate.roomSize = roomSizeFor (v); break;
            case 4: plate.preDelay = logScaled (v); break;
            // Halving puts the control onto the shelf field's 0..0.5 range: control 1 gives field
            // 0.5, which gainDbFor maps to 0 dB, and control 0 gives -18 dB; both channels get the
            // same value.
            case 5: plate.eqLeft.lowShelfGain = v * 0.5f; plate.eqRight.lowShelfGain = v * 0.5f; break;
            case 6: plate.eqLeft.highShelfGain = v * 0.5f; plate.eqRight.highShelfGain = v * 0.5f; break;
            case 7: engine.stereoWidth = v; break;
            // Any positive value turns real stereo on, so 0.001 counts as on.
            case 8: plate.realStereo = v > 0.0f; break;
            // Power is stored as given; the comparison loops toggle it by testing > 0.
            case 9: engine.power = v; break;
            // Index 0 and anything above 9 are ignored, so a bad index leaves both engines
            // unchanged.
            default: break;
        }
    }

    template <typename Engine>
    void applyProgram (Engine& engine, const ProgramValues& p)
    {
        // values[index - 1] relies on this array listing the fields in parameter order.
        const float values[] = { p.dry, p.wet, p.roomSize, p.preDelay, p.lowShelf, p.highShelf, p.width, p.realStereo, p.power };

        for (int index = 1; index <= 9; ++index)
            setParameter (engine, index, values[index - 1]);
    }

    /** Test material: noise, impulses, loud bursts and long silences. */
    class Signal
    {
    public:
        // A seeded generator makes the material the same on every run; the input is filled once
        // and then copied, so both engines always get the same samples.
        explicit Signal (unsigned seed) : random (seed) {}

        // position carries over between calls, so the 24000-sample segments follow one another at
        // the same samples whatever the block lengths: noise at 0.5, sparse impulses (left every
        // 3001 samples, right -0.8 every 4999), full-scale noise, then silence, repeating every
        // 96000 samples.
        void fill (float* left, float* right, int frames)
        {
            for (int n = 0; n < frames; ++n, ++position)
            {
                const int segment = (position / 24000) % 4;
                float l = 0.0f, r = 0.0f;

                if (segment == 0)        { l = noise (0.5f); r = noise (0.5f); }
                else if (segment == 1)   { l = (position % 3001 == 0) ? 1.0f : 0.0f; r = (position % 4999 == 0) ? -0.8f : 0.0f; }
                else if (segment == 2)   { l = noise (1.0f); r = noise (1.0f); }   // burst ...
                // ... then silence, where the tail decays

                left[n] = l;
                // With no right buffer the right sample is still drawn, so the left channel gets
                // the same random values as in a two-channel run.
                if (right != nullptr)
                    right[n] = r;
            }
        }

    private:
        // A new distribution on each call, drawing from the shared generator, so every sample uses
        // up the same number of draws in every run.
        float noise (float level) { return std::uniform_real_distribution<float> (-level, level) (random); }

        std::mt19937 random;
        long position = 0;
    };

    // Compares bit patterns rather than using ==, so 0.0 and -0.0 count as different and a NaN
    // matches a NaN with the same bits.
    bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

    /** Runs both builds through the same scenario and returns a description
        of the first difference, or an empty string. */
    std::string compare (float rate, const ProgramValues& program, bool oneChannel, double seconds, unsigned seed)
    {
        ReverbEngine fast;
        ReferenceReverbEngine reference;
        fast.initialize (rate);
        reference.initialize (rate);
        applyProgram (fast, program);
        applyProgram (reference, program);

        // A generator apart from the signal's, so the block lengths and changes between blocks do
        // not shift the signal's random values.
        std::mt19937 random (seed);
        Signal signal (seed);
        // The run length in samples, e.g. 4 s at 44100 Hz is 176400.
        const long total = (long) (seconds * rate);
        std::vector<float> left (4096), right (4096), refLeft (4096), refRight (4096);

        for (long done = 0; done < total;)
        {
            // A random length from 1 to 4096, cut down to what remains, so the last block can be
            // shorter.
            const int frames = (int) std::min<long> (total - done, std::uniform_int_distribution<int> (1, 4096) (random));
            signal.fill (left.data(), oneChannel ? nullptr : right.data(), frames);
            // Whole-vector copies; only the first frames entries are processed or compared, and
            // the rest keep earlier contents.
            refLeft = left;
            refRight = right;

            if (oneChannel)
                fast.processBlock (left.data(), frames);
            else
                fast.processBlock (left.data(), right.data(), frames);

            // The reference works one pair at a time and in place; for one channel both pointers
            // point at the same left sample.
            for (int n = 0; n < frames; ++n)
                reference.process (&refLeft[(size_t) n], oneChannel ? &refLeft[(size_t) n] : &refRight[(size_t) n]);

            // The message gives the absolute sample index done + n, counted from the start of the
            // run.
            for (int n = 0; n < frames; ++n)
                if (! sameBits (left[(size_t) n], refLeft[(size_t) n]) || (! oneChannel && ! sameBits (right[(size_t) n], refRight[(size_t) n])))
                    return std::string (program.name) + " at " + std::to_string (rate) + " Hz differs at sample " + std::to_string (done + n);

            done += frames;

            // Between blocks, which fall on arbitrary samples: now and then a
            // parameter moves, power goes off or comes back.
            const int roll = std::uniform_int_distribution<int> (0, 9) (random);

            // About three rolls in ten move one of parameters 1..8 (never power), one in ten
            // toggles power, and the rest change nothing.
            if (roll < 3)
            {
                const int index = std::uniform_int_distribution<int> (1, 8) (random);
                const float value = std::uniform_real_distribution<float> (0.0f, 1.0f) (random);
                setParameter (fast, index, value);
                setParameter (reference, index, value);
            }
            else if (roll == 3)
            {
                // The new power is decided from the fast engine's value and then written to both
                // engines, so they stay equal.
                const float power = fast.power > 0.0f ? 0.0f : 1.0f;
                fast.power = reference.power = power;
            }
        }

        // After the last block the peak fields are compared by bits as well, since they build up
        // over the whole run.
        if (! sameBits (fast.outputPeaks[0], reference.outputPeaks[0]) || ! sameBits (fast.outputPeaks[1], reference.outputPeaks[1]))
            return std::string (program.name) + " at " + std::to_string (rate) + " Hz: peaks differ";

        // An empty string means no difference; the tests compare the result with "".
        return {};
    }
    /** The first sample where two runs differ in any bit, or -1. */
    long firstDifference (const std::vector<float>& a, const std::vector<float>& b, int frames)
    {
        // Only the first frames entries are checked, since anything after them is left over from a
        // longer block.
        for (int n = 0; n < frames; ++n)
            if (! sameBits (a[(size_t) n], b[(size_t) n]))
                return n;

        return -1;
    }

    /** Both builds through every block length from `first` to `last` in
        turn, with changes between blocks: parameter values, the room size
        written directly (down to 0, where the comb reads reach back a single
        sample, and 1), power toggling and now and then a new sample rate.
        Returns a description of the first difference, or an empty string. */
    std::string compareBlockSweep (int first, int last, bool oneChannel, unsigned seed)
    {
        ReverbEngine fast;
        ReferenceReverbEngine reference;
        std::mt19937 random (seed);
        Signal signal (seed);
        const float rates[] = { 44100.0f, 48000.0f, 96000.0f, 22050.0f, 192000.0f };
        size_t program = 0;

        // Each rebuild applies the next factory program in turn, wrapping after the last, so
        // rebuilds rotate through the programs.
        auto startAt = [&] (float rate)
        {
            fast.initialize (rate);
            reference.initialize (rate);
            applyProgram (fast, factoryPrograms[program]);
            applyProgram (reference, factoryPrograms[program]);
            program = (program + 1) % std::size (factoryPrograms);
        };

        startAt (rates[0]);
        std::vector<float> left (4096), right (4096), refLeft (4096), refRight (4096);
        long done = 0;

        // Lengths grow by one each block, so 1..4096 runs 8390656 samples in all, all within the
        // 4096-sample buffers.
        for (int frames = first; frames <= last; ++frames)
        {
            signal.fill (left.data(), oneChannel ? nullptr : right.data(), frames);
            refLeft = left;
            refRight = right;

            if (oneChannel)
                fast.processBlock (left.data(), frames);
            else
                fast.processBlock (left.data(), right.data(), frames);

            for (int n = 0; n < frames; ++n)
                reference.process (&refLeft[(size_t) n], oneChannel ? &refLeft[(size_t) n] : &refRight[(size_t) n]);

            const long wrongLeft = firstDifference (left, refLeft, frames);
            const long wrongRight = oneChannel ? -1 : firstDifference (right, refRight, frames);

            // When only one channel differs, the other index is -1, so max reports the channel
            // that differs.
            if (wrongLeft >= 0 || wrongRight >= 0)
                return "block of " + std::to_string (frames) + " at " + std::to_string (fast.getSampleRate()) + " Hz differs at sample "
                     + std::to_string (done + std::max (wrongLeft, wrongRight));

            done += frames;
            // Out of 20 rolls: five change a parameter, one writes the room size directly, one
            // toggles power, and one starts a new rate, but only when random() % 8 is 0.
            const int roll = std::uniform_int_distribution<int> (0, 19) (random);

            if (roll < 5)
            {
                const int index = std::uniform_int_distribution<int> (1, 8) (random);
                const float value = std::uniform_real_distribution<float> (0.0f, 1.0f) (random);
                setParameter (fast, index, value);
                setParameter (reference, index, value);
            }
            else if (roll == 5)
            {
                // Written directly, not through roomSizeFor, whose range starts at 0.1, so 0 and
                // 0.001 can only be reached here.
                const float sizes[] = { 0.0f, 0.001f, 0.02f, 0.3f, 1.0f };
                fast.plate.roomSize = reference.plate.roomSize = sizes[random() % std::size (sizes)];
            }
            else if (roll == 6)
            {
                fast.power = reference.power = fast.power > 0.0f ? 0.0f : 1.0f;
            }
            else if (roll == 7 && random() % 8 == 0)
            {
                // The rate may be the same as the current one; the engines are still rebuilt and
                // the next program applied.
                startAt (rates[random() % std::size (rates)]);
            }
        }

        for (int channel = 0; channel < 2; ++channel)
            if (! sameBits (fast.outputPeaks[channel], reference.outputPeaks[channel]))
                return "peaks differ";

        return {};
    }

    /** Runs a test once with each build of the lane loop. */
    class FastEngine : public ::testing::TestWithParam<LaneInstructionSet>
    {
    protected:
        void SetUp() override
        {
            // Instances the processor cannot run are skipped rather than failed.
            if (! supportsLaneInstructionSet (GetParam()))
                GTEST_SKIP() << "this processor cannot run that build";

            setLaneInstructionSet (GetParam());
        }

        // original is read when the fixture is built, before SetUp changes the set, so each test
        // gives back the set that was in force before it.
        void TearDown() override { setLaneInstructionSet (original); }

        const LaneInstructionSet original = getLaneInstructionSet();
    };
} // namespace

// Each build is run under a readable instance name, avx2 or baseline.
INSTANTIATE_TEST_SUITE_P (LaneBuilds, FastEngine,
                          ::testing::Values (LaneInstructionSet::baseline, LaneInstructionSet::avx2),
                          [] (const auto& info) { return info.param == LaneInstructionSet::avx2 ? "avx2" : "baseline"; });

TEST_P (FastEngine, EveryFactoryProgramAtFourRatesMatchesTheReferenceBitForBit)
{
    // Higher rates run fewer seconds; 2 s at 192000 Hz is still 384000 samples.
    const struct { float rate; double seconds; } rates[] = {
        { 44100.0f, 4.0 }, { 48000.0f, 4.0 }, { 96000.0f, 3.0 }, { 192000.0f, 2.0 },
    };
    // The seed goes up for each run, so every rate and program gets its own signal and block
    // lengths.
    unsigned seed = 1;

    for (const auto& r : rates)
        for (const auto& program : factoryPrograms)
            EXPECT_EQ (compare (r.rate, program, false, r.seconds, seed++), "");
}

TEST_P (FastEngine, OneChannelBlocksMatchTheReferenceBitForBit)
{
    unsigned seed = 100;

    for (float rate : { 44100.0f, 48000.0f })
        for (const auto& program : factoryPrograms)
            EXPECT_EQ (compare (rate, program, true, 2.0, seed++), "");
}

TEST_P (FastEngine, ExtremeSettingsMatchTheReference)
{
    // Room size 1 (no damping, longest delays), room size 0.1, full cut on
    // both shelves, full pre-delay, width 0, gains far beyond unity.
    const ProgramValues extremes[] = {
        { "largest", 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f },
        { "smallest", 0.0f, 0.5f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f },
        { "out of range", 1.5f, 1.2f, 1.3f, 1.1f, -0.5f, 2.0f, 1.7f, 1.0f, 1.0f },
    };
    unsigned seed = 200;

    for (float rate : { 22050.0f, 44100.0f, 96000.0f })
        for (const auto& program : extremes)
            EXPECT_EQ (compare (rate, program, false, 1.5, seed++), "");
}

TEST_P (FastEngine, EveryBlockLengthUpTo4096MatchesTheReference)
{
    // Every length once, in turn: around the chunk and stretch lengths of
    // the staged loop and far beyond, with rates, programs, fields and power
    // changing between blocks.
    EXPECT_EQ (compareBlockSweep (1, 4096, false, 300), "");
}

TEST_P (FastEngine, EveryShortBlockLengthOfOneChannelMatchesTheReference)
{
    // Two ranges: every length up to 1200, then 3000..3200 near the 4096 limit.
    EXPECT_EQ (compareBlockSweep (1, 1200, true, 301), "");
    EXPECT_EQ (compareBlockSweep (3000, 3200, true, 302), "");
}

TEST_P (FastEngine, SinglePairCallsMatchTheReferenceBetweenBlocks)
{
    // process() on one pair at a time, mixed with blocks, in both layouts.
    for (bool oneChannel : { false, true })
    {
        ReverbEngine fast;
        ReferenceReverbEngine reference;
        fast.initialize (48000.0f);
        reference.initialize (48000.0f);
        // Program 3 is "Long Mono Plate", width 0.
        applyProgram (fast, factoryPrograms[3]);
        applyProgram (reference, factoryPrograms[3]);
        Signal signal (400);
        std::vector<float> left (300), right (300);
        long wrong = -1;

        for (int round = 0; round < 40 && wrong < 0; ++round)
        {
            signal.fill (left.data(), right.data(), 300);
            std::vector<float> refLeft = left, refRight = right;
            // Every third round uses process() for all 300 pairs; the other rounds use it for 7
            // pairs, then one-sample blocks.
            const int pairs = round % 3 == 0 ? 300 : 7;

            for (int n = 0; n < 300; ++n)
            {
                float* l = &left[(size_t) n];
                // In one-channel mode r points at the same left sample, so process() gets one
                // pointer twice.
                float* r = oneChannel ? l : &right[(size_t) n];

                if (n < pairs)
                    fast.process (l, r);
                else if (oneChannel)
                    fast.processBlock (l, 1);
                else
                    fast.processBlock (l, r, 1);

                reference.process (&refLeft[(size_t) n], oneChannel ? &refLeft[(size_t) n] : &refRight[(size_t) n]);
            }

            // Stops at the first round that differs and records it.
            if (firstDifference (left, refLeft, 300) >= 0 || (! oneChannel && firstDifference (right, refRight, 300) >= 0))
                wrong = round;
        }

        EXPECT_EQ (wrong, -1) << (oneChannel ? "one channel" : "two channels");
    }
}
