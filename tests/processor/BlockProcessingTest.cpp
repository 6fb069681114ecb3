// The block loop: the engine fed through the processor must sound exactly
// like an engine driven directly with the mapped parameter values.

#include "TestSupport.h"

#include <LogScaled.h>

#include <cmath>
#include <limits>

namespace lumbra::test
{

namespace
{
    /** An engine at a rate with the factory program "Gentle Plate" set by
        hand: dry 0.5, wet 0.266000003, room size 0.340000004, pre-delay 0,
        low shelf 0.756000042, high shelf 0.248000011, width 1, real stereo
        on, power 1. */
    std::unique_ptr<ReverbEngine> makeGentlePlateEngine (float sampleRate)
    {
        // Each value repeats the processor's formula by hand for the Gentle Plate program, so a
        // mismatch in the bit-exact comparison points at the processor's mapping or block loop.
        auto e = std::make_unique<ReverbEngine>();
        e->initialize (sampleRate);

        // Gains are logScaled (2v), which the mapping test gives as (20^(2v) - 1) / 19. Dry 0.5
        // gives logScaled (1.0) = (20 - 1) / 19 = 1. Wet 0.266 gives (20^0.532 - 1) / 19 ≈ (4.92 -
        // 1) / 19 ≈ 0.206, the wet level checked at the end of FollowsTheHostRate.
        e->dryLevel = logScaled (2.0f * 0.5f);
        e->wetLevel = logScaled (2.0f * 0.266000003f);

        // Written as 1 - (1 - a), the steps of b = 1 - a and c = L(1 - b), so the float rounding
        // follows the formula step by step. Folding it to a could change the last bit and fail the
        // bit-exact comparison.
        const float a = logScaled (1.0f - 0.340000004f);
        const float c = logScaled (1.0f - (1.0f - a));
        // Maps c onto 0.1..1. Room size 0 gives a = L(1) = 1 and c = 1, so 0.1. Room size 1 gives
        // a = c = 0, so 1.0. Both ends appear as cases in the mapping test.
        e->plate.roomSize = (1.0f - c) * 0.9f + 0.1f;

        // A pre-delay of 0 maps to L(0), which the mapping test expects to be exactly 0.
        e->plate.preDelay = logScaled (0.0f);
        // Shelf gains are half the parameter value and go to the left and the right EQ alike.
        e->plate.eqLeft.lowShelfGain = 0.756000042f * 0.5f;
        e->plate.eqRight.lowShelfGain = 0.756000042f * 0.5f;
        e->plate.eqLeft.highShelfGain = 0.248000011f * 0.5f;
        e->plate.eqRight.highShelfGain = 0.248000011f * 0.5f;
        // The stereo parameter passes straight through as the width. Real stereo is on because any
        // positive stereo-input value turns it on (see the stereo input cases in ParameterTest).
        // Power passes through unchanged.
        e->stereoWidth = 1.0f;
        e->plate.realStereo = true;
        e->power = 1.0f;
        return e;
    }

    // Feeds the engine one sample pair at a time, in place. With one channel, left and right point
    // at the same sample, which is how a mono buffer reaches the stereo engine here.
    void processDirectly (ReverbEngine& e, juce::AudioBuffer<float>& buffer)
    {
        auto* left = buffer.getWritePointer (0);
        auto* right = buffer.getWritePointer (buffer.getNumChannels() > 1 ? 1 : 0);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            e.process (left + i, right + i);
    }

    // One mono input bus and one mono output bus. The processor accepts this layout (see
    // Parameters.Layouts); if it refused it, the assertion records the failure.
    void useMonoLayout (juce::AudioProcessor& p)
    {
        juce::AudioProcessor::BusesLayout mono;
        mono.inputBuses.add (juce::AudioChannelSet::mono());
        mono.outputBuses.add (juce::AudioChannelSet::mono());
        ASSERT_TRUE (p.setBusesLayout (mono));
    }

    /** The processor with every layout allowed, to reach the channel counts
        that the processor itself refuses. */
    struct AnyLayoutCore  : public YimCore
    {
        // Accepting every layout lets OtherChannelCounts reach 0 or 3 channels, which YimCore
        // refuses.
        bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }
    };
} // namespace

TEST (Blocks, MatchesTheEngineDrivenDirectly)
{
    struct Case
    {
        double rate;
        int numChannels;
    };

    // Two rates in stereo and two in mono, so both the rate handling and the one-channel path are
    // checked against the direct engine.
    const Case cases[] = { { 44100.0, 2 }, { 48000.0, 2 }, { 44100.0, 1 }, { 96000.0, 1 } };

    for (const auto& c : cases)
    {
        auto p = makeProcessor (c.rate);

        if (c.numChannels == 1)
            useMonoLayout (*p);

        // The reference engine takes its rate as a float, as the processor's engine does.
        auto reference = makeGentlePlateEngine ((float) c.rate);

        // Two blocks: the second continues the first, with no rebuild between.
        for (int block = 0; block < 2; ++block)
        {
            // Each block gets new noise (seeds 100 and 101). Both engines keep their state between
            // blocks, so block 1 also compares the tail left by block 0.
            auto viaProcessor = makeNoise (c.numChannels, 1024, 100 + block);
            auto direct = viaProcessor;

            process (*p, viaProcessor);
            processDirectly (*reference, direct);

            EXPECT_TRUE (buffersAreIdentical (viaProcessor, direct))
                << c.rate << " Hz, " << c.numChannels << " channel(s), block " << block;
        }
    }
}

TEST (Blocks, FollowsTheHostRate)
{
    struct Step
    {
        double hostRate;
        bool rebuilds;
    };

    const double nan = std::numeric_limits<double>::quiet_NaN();

    // Zero-sample blocks: the rate check runs even when there is nothing to
    // process.  A rebuild clears the engine's output peaks, which the test
    // sets to a mark before every block.
    const Step steps[] = {
        { 44100.0, false },
        { 48000.0, true },
        { 48000.0, false },
        { 44100.0, true },
        { 44100.0, false },
        { 44100.1, true },      // not representable as a float
        { 44100.1, false },
        { nan, true },
        { nan, false },
        { 0.0, true },
        { 0.0, false },
        { 96000.0, true },
    };

    // Captured once at construction, so every rebuild below is compared with the program-9 inputs
    // the processor started with.
    auto p = makeProcessor();
    const auto gentlePlate = EngineInputs::of (*p->engine);

    for (const auto& step : steps)
    {
        p->setRateAndBufferSizeDetails (step.hostRate, 512);
        // Setting the rate alone does not rebuild; the check happens in the following process
        // call. The mark of 7 lets the test tell a rebuild (peak reads 0) from no rebuild (peak
        // stays 7).
        p->engine->outputPeaks[0] = 7.0f;

        juce::AudioBuffer<float> empty (2, 0);
        process (*p, empty);

        const bool rebuilt = p->engine->outputPeaks[0].load() == 0.0f;
        EXPECT_EQ (rebuilt, step.rebuilds) << step.hostRate << " Hz";

        // The stored rate is the host's rate as a float. For example, 44100.1 becomes its nearest
        // float, and a repeat of that value does not rebuild. NaN never equals itself, so the
        // second NaN step can only pass if two NaN rates count as the same rate.
        const float expectedRate = (float) step.hostRate;
        EXPECT_TRUE (sameBits (p->engineSampleRate, expectedRate) || (std::isnan (p->engineSampleRate) && std::isnan (expectedRate)))
            << step.hostRate << " Hz";
        // After each rebuild the processor sets program 9's values again, so the engine inputs
        // match those at construction.
        EXPECT_TRUE (EngineInputs::of (*p->engine) == gentlePlate) << "program 9 applied again at " << step.hostRate << " Hz";
        EXPECT_EQ (p->getCurrentProgram(), 9);
    }

    // The last step left the engine at 96000. Its wet level is program 9's (20^0.532 - 1) / 19 ≈
    // 0.206.
    EXPECT_EQ (p->engine->getSampleRate(), 96000.0f);
    EXPECT_NEAR (p->engine->wetLevel.load(), 0.206f, 0.001f) << "program 9's wet, not the engine's default";
}

TEST (Blocks, PrepareBuildsForTheHostRate)
{
    for (const double rate : { 48000.0, 96000.0, 192000.0, 44100.0 })
    {
        SCOPED_TRACE (juce::String (rate) + " Hz");

        // One host prepares; the other changes the rate without preparing,
        // so its first block rebuilds.  Both start from silence with the
        // current program: they sound the same.
        auto prepared = makeProcessor (rate);
        prepared->prepareToPlay (rate, 256);
        auto unprepared = makeProcessor (rate);

        // After prepareToPlay, both the engine and the processor's own record hold the host rate
        // as a float.
        EXPECT_EQ (prepared->engine->getSampleRate(), (float) rate);
        EXPECT_EQ (prepared->engineSampleRate, (float) rate);
        // Preparing keeps the current program's engine inputs, the same as a new processor at
        // 44100 has.
        EXPECT_TRUE (EngineInputs::of (*prepared->engine) == EngineInputs::of (*makeProcessor (44100.0)->engine))
            << "program 9 applied";

        for (int block = 0; block < 2; ++block)
        {
            auto a = makeNoise (2, 256, 30 + block);
            auto b = a;
            process (*prepared, a);
            process (*unprepared, b);
            EXPECT_TRUE (buffersAreIdentical (a, b)) << "block " << block;
        }

        // Preparing again at the same rate keeps the reverberation ringing;
        // at another rate it rebuilds.
        prepared->engine->outputPeaks[0] = 7.0f;
        prepared->prepareToPlay (rate, 512);
        EXPECT_EQ (prepared->engine->outputPeaks[0].load(), 7.0f);

        prepared->prepareToPlay (rate * 2.0, 512);
        EXPECT_EQ (prepared->engine->outputPeaks[0].load(), 0.0f);
        EXPECT_EQ (prepared->engine->getSampleRate(), (float) (rate * 2.0));
    }
}

TEST (Blocks, MidiHasNoEffect)
{
    auto withMidi = makeProcessor();
    auto withoutMidi = makeProcessor();

    juce::MidiBuffer midi;
    // The note, controllers 7 and 20, a change to program 3 and all-sound-off together must change
    // neither the audio nor the current program, which stays 9.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 0), 10);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 127), 20);
    midi.addEvent (juce::MidiMessage::programChange (1, 3), 30);
    midi.addEvent (juce::MidiMessage::allSoundOff (1), 40);
    const auto midiBefore = midi;

    auto a = makeNoise (2, 512, 3);
    auto b = a;
    withMidi->processBlock (a, midi);
    process (*withoutMidi, b);

    EXPECT_TRUE (buffersAreIdentical (a, b));
    // The MIDI buffer's raw bytes are unchanged, so the processor neither removes nor adds events.
    EXPECT_EQ (midi.data, midiBefore.data);
    EXPECT_EQ (withMidi->getCurrentProgram(), 9);
}

TEST (Blocks, PowerZeroPassesAudioThrough)
{
    for (int numChannels : { 2, 1 })
    {
        auto p = makeProcessor();

        if (numChannels == 1)
            useMonoLayout (*p);

        // Power 0 must leave every sample bit-identical, in stereo and in mono.
        p->setParameter (9, 0.0f);

        const auto input = makeNoise (numChannels, 1024, 11);
        auto output = input;
        process (*p, output);

        EXPECT_TRUE (buffersAreIdentical (output, input)) << numChannels << " channel(s)";
    }
}

TEST (Blocks, OtherChannelCounts)
{
    // Processed means changed but not silent. Untouched means bit-identical. Cleared means every
    // sample compares equal to zero.
    enum class Expect { processed, untouched, cleared };

    struct Case
    {
        int inputs, outputs;
        std::vector<Expect> channels;
    };

    // Output channels that have no input are cleared. With three inputs nothing is processed or
    // cleared, even when there are only two outputs.
    const Case cases[] = {
        { 0, 2, { Expect::cleared, Expect::cleared } },
        { 1, 2, { Expect::processed, Expect::cleared } },
        { 2, 3, { Expect::processed, Expect::processed, Expect::cleared } },
        { 3, 3, { Expect::untouched, Expect::untouched, Expect::untouched } },
        { 3, 2, { Expect::untouched, Expect::untouched, Expect::untouched } },
    };

    for (const auto& c : cases)
    {
        AnyLayoutCore p;
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (c.inputs));
        layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (c.outputs));
        ASSERT_TRUE (p.setBusesLayout (layout));
        p.setRateAndBufferSizeDetails (44100.0, 512);

        // The buffer has as many channels as the case lists, the larger of the input and output
        // counts.
        const auto input = makeNoise ((int) c.channels.size(), 256, 5);
        auto output = input;
        process (p, output);

        for (int channel = 0; channel < (int) c.channels.size(); ++channel)
        {
            const float* in = input.getReadPointer (channel);
            const float* out = output.getReadPointer (channel);
            bool same = true, silent = true;

            for (int i = 0; i < input.getNumSamples(); ++i)
            {
                // Sameness is checked bit by bit, while silence uses ==, so a -0.0 sample counts
                // as silent.
                same = same && sameBits (in[i], out[i]);
                silent = silent && out[i] == 0.0f;
            }

            const auto expected = c.channels[(size_t) channel];
            const auto description = std::to_string (c.inputs) + " in, " + std::to_string (c.outputs)
                                   + " out, channel " + std::to_string (channel);

            EXPECT_EQ (same, expected == Expect::untouched) << description;
            EXPECT_EQ (silent, expected == Expect::cleared) << description;
        }
    }
}

} // namespace lumbra::test
