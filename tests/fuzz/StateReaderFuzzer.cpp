// Fuzz target: the processor's state reader.  Each input is handed to a new
// processor as a whole-bank state and as a single-program state; whatever it
// made of them is saved, and a state the processor wrote itself must read back
// to the same bytes.

#include <YimCore.h>

#include <cstdint>
#include <cstdlib>

namespace
{
    juce::MemoryBlock savedState (lumbra::YimCore& processor)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    }

    /** A state the processor wrote reads back, in a new processor, to the
        same bytes: nothing is lost or changed on the way. */
    void checkRoundTrip (const juce::MemoryBlock& state)
    {
        lumbra::YimCore reader;
        reader.setStateInformation (state.getData(), (int) state.getSize());

        if (savedState (reader) != state)
            std::abort();
    }
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 20)
        return -1;   // keeps inputs to what a state could reasonably be

    {
        lumbra::YimCore processor;
        processor.setStateInformation (data, (int) size);
        checkRoundTrip (savedState (processor));
    }

    {
        lumbra::YimCore processor;
        processor.setCurrentProgramStateInformation (data, (int) size);
        savedState (processor);

        juce::MemoryBlock program;
        processor.getCurrentProgramStateInformation (program);
    }

    return 0;
}
