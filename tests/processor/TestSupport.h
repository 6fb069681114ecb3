#pragma once

#include <YimCore.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace lumbra::test
{

/** A processor as a host sets it up: stereo in and out at 44100 Hz. */
std::unique_ptr<YimCore> makeProcessor (double sampleRate = 44100.0);

/** The processor's state block. */
juce::MemoryBlock saveState (YimCore& processor);

/** Loads a state block. */
void loadState (YimCore& processor, const juce::MemoryBlock& state);

/** A state block built by hand: the magic number 0x21324356 and the text
    length, both little-endian, the UTF-8 text and a zero byte. */
juce::MemoryBlock wrapText (const juce::String& text);

/** Loads an XML text through the wrapper above. */
void loadText (YimCore& processor, const juce::String& text);

/** Low-level white noise, reproducible from its seed. */
juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, juce::int64 seed);

/** Runs one block through the processor, with an empty MIDI buffer. */
void process (YimCore& processor, juce::AudioBuffer<float>& buffer);

/** Exact sample-by-sample equality, NaN equal to NaN of the same bits. */
::testing::AssertionResult buffersAreIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);

/** Every engine input that a parameter drives, as stored in the engine. */
struct EngineInputs
{
    float dry, wet, roomSize, preDelay, lowLeft, lowRight, highLeft, highRight, width, power;
    bool realStereo;

    static EngineInputs of (const ReverbEngine& engine);
    bool operator== (const EngineInputs& other) const;
};

/** Bit-exact float equality, so that NaN compares equal to itself. */
bool sameBits (float a, float b);

/** Counts the change messages the processor delivers; delivery is forced
    with dispatchPendingMessages() so that no test waits on the clock. */
class ChangeCounter  : public juce::ChangeListener
{
public:
    explicit ChangeCounter (YimCore& processorToWatch);
    ~ChangeCounter() override;

    /** Delivers pending messages and returns how many arrived since the
        last call (JUCE coalesces pending messages into one). */
    int takeDelivered();

    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    YimCore& processor;
    int delivered = 0;
};

} // namespace lumbra::test
