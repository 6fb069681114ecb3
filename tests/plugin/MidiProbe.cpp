// The processor of the MIDI probe (see MidiProbe.h): the plug-in's own
// processor, with processBlock noting the MIDI events it is given before it
// processes the block as usual.

#include "MidiProbe.h"

#include <YimCore.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace
{
    std::mutex lock;
    std::vector<LumbraProbeMidiEvent> received;

    class MidiProbe  : public lumbra::YimCore
    {
    public:
        using lumbra::YimCore::processBlock;

        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
        {
            {
                const std::lock_guard<std::mutex> guard (lock);

                for (const auto metadata : midi)
                {
                    LumbraProbeMidiEvent event { metadata.samplePosition, metadata.numBytes, {} };
                    std::copy_n (metadata.data, std::min (metadata.numBytes, 4), event.bytes);
                    received.push_back (event);
                }
            }

            lumbra::YimCore::processBlock (buffer, midi);
        }
    };
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new MidiProbe();
}

extern "C" __attribute__ ((visibility ("default"))) int lumbraProbeTakeMidi (LumbraProbeMidiEvent* events, int capacity)
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto count = (int) received.size();
    std::copy_n (received.begin(), std::min (count, std::max (capacity, 0)), events);
    received.clear();
    return count;
}
