/*
 * Shared helpers for the processor tests: they build a processor the way a host sets it up, save
 * and load state blocks, build a state block by hand from text, make reproducible noise, run
 * single blocks and compare results bit for bit. EngineInputs reads every parameter-driven value
 * straight from the engine, so two engines can be compared exactly through sameBits. ChangeCounter
 * pumps the processor's pending messages itself before it reports a count.
 */
#include "TestSupport.h"

#include <cstring>

namespace lumbra::test
{

std::unique_ptr<YimCore> makeProcessor (double sampleRate)
{
    auto processor = std::make_unique<YimCore>();
    // Only the rate and a 512-sample block size are set here; prepareToPlay is not called, so the
    // first block a test runs comes without a prior prepare.
    processor->setRateAndBufferSizeDetails (sampleRate, 512);
    return processor;
}

juce::MemoryBlock saveState (YimCore& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

void loadState (YimCore& processor, const juce::MemoryBlock& state)
{
    // The size is cast to int because setStateInformation takes an int size.
    processor.setStateInformation (state.getData(), (int) state.getSize());
}

juce::MemoryBlock wrapText (const juce::String& text)
{
    const auto utf8 = text.toStdString();
    // The header length is the UTF-8 byte count, not the character count, so non-ASCII text still
    // gets a correct header; a 10-byte text, for example, gives the length bytes 0x0A, 0, 0, 0.
    const auto length = (juce::uint32) utf8.size();

    juce::MemoryBlock block;
    const juce::uint8 header[] = { 0x56, 0x43, 0x32, 0x21,
                                   (juce::uint8) length, (juce::uint8) (length >> 8),
                                   (juce::uint8) (length >> 16), (juce::uint8) (length >> 24) };
    block.append (header, sizeof (header));
    block.append (utf8.data(), utf8.size());
    // The zero byte goes after the counted text and is not included in the length written above.
    block.append ("", 1);
    return block;
}

void loadText (YimCore& processor, const juce::String& text)
{
    loadState (processor, wrapText (text));
}

juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, juce::int64 seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, (random.nextFloat() * 2.0f - 1.0f) * 0.25f);

    return buffer;
}

void process (YimCore& processor, juce::AudioBuffer<float>& buffer)
{
    // A fresh, empty MIDI buffer on each call, so no event carries over from one block to the
    // next.
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

::testing::AssertionResult buffersAreIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return ::testing::AssertionFailure() << "the buffers differ in size";

    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (! sameBits (a.getSample (channel, i), b.getSample (channel, i)))
                return ::testing::AssertionFailure() << "channel " << channel << ", sample " << i << ": "
                                                     << a.getSample (channel, i) << " vs " << b.getSample (channel, i);

    return ::testing::AssertionSuccess();
}

bool sameBits (float a, float b)
{
    // Comparing the four bytes sidesteps float comparison rules: two NaNs with the same bits are
    // equal, and +0.0 and -0.0 differ.
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

EngineInputs EngineInputs::of (const ReverbEngine& e)
{
    // Each value is read with its own atomic load, in the order of the struct's fields.
    return { e.dryLevel.load(), e.wetLevel.load(), e.plate.roomSize.load(), e.plate.preDelay.load(),
             e.plate.eqLeft.lowShelfGain.load(), e.plate.eqRight.lowShelfGain.load(),
             e.plate.eqLeft.highShelfGain.load(), e.plate.eqRight.highShelfGain.load(),
             e.stereoWidth.load(), e.power.load(), e.plate.realStereo.load() };
}

bool EngineInputs::operator== (const EngineInputs& o) const
{
    // realStereo is a bool, so it is compared with ==; every float goes through sameBits.
    return sameBits (dry, o.dry) && sameBits (wet, o.wet) && sameBits (roomSize, o.roomSize)
        && sameBits (preDelay, o.preDelay) && sameBits (lowLeft, o.lowLeft) && sameBits (lowRight, o.lowRight)
        && sameBits (highLeft, o.highLeft) && sameBits (highRight, o.highRight)
        && sameBits (width, o.width) && sameBits (power, o.power) && realStereo == o.realStereo;
}

ChangeCounter::ChangeCounter (YimCore& processorToWatch)  : processor (processorToWatch)
{
    // Registered here and removed in the destructor, so the counter must not outlive the processor
    // it watches.
    processor.addChangeListener (this);
}

ChangeCounter::~ChangeCounter()
{
    processor.removeChangeListener (this);
}

int ChangeCounter::takeDelivered()
{
    // Pending change messages are delivered on this thread first, so they are included in the
    // count; the count is then reset, so the next call starts again from zero.
    processor.dispatchPendingMessages();
    const int count = delivered;
    delivered = 0;
    return count;
}

void ChangeCounter::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Each delivered callback adds one.
    ++delivered;
}

} // namespace lumbra::test
