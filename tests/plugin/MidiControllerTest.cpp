// What JUCE's VST3 client makes of the hidden "MIDI CC" parameters, seen
// from inside processBlock: the MIDI probe is the VST3 module built the same
// way, with a processor that records the MIDI it is given (MidiProbe.h).

#include "MidiProbe.h"
#include "Vst3Host.h"

namespace lumbra::plugintest
{
namespace
{

using Bytes = std::vector<int>;

struct Received
{
    int sampleOffset;
    Bytes bytes;

    bool operator== (const Received& other) const   { return sampleOffset == other.sampleOffset && bytes == other.bytes; }
};

void PrintTo (const Received& r, std::ostream* os)
{
    *os << "{ at " << r.sampleOffset << ":";

    for (const auto byte : r.bytes)
        *os << " " << juce::String::toHexString (byte).toUpperCase();

    *os << " }";
}

constexpr Steinberg::Vst::ParamID midiCcId (int channel, int controllerNumber)
{
    return (Steinberg::Vst::ParamID) (12 + 130 * channel + controllerNumber);
}

class MidiControllerParameters  : public ::testing::Test
{
protected:
    Vst3Module module { juce::File (LUMBRA_VST3_MIDI_PROBE_PATH) };

    /** Processes one block with the changes and events, and returns the
        MIDI that reached the processor.  A positive announcedBlockSize is
        what the host promises before it sends the block of blockSize. */
    std::vector<Received> midiFor (Vst3ParameterChanges& changes, Steinberg::Vst::IEventList* events = nullptr,
                                   int blockSize = 64, int announcedBlockSize = 0)
    {
        Vst3Instance instance (module);
        EXPECT_TRUE (instance.isValid());

        auto* take = module.getLibrary().findFunction<LumbraProbeTakeMidi> ("lumbraProbeTakeMidi");
        EXPECT_NE (take, nullptr);

        if (! instance.isValid() || take == nullptr)
            return {};

        take (nullptr, 0);
        instance.process (makeNoise (2, blockSize, 3), 44100.0, blockSize, &changes, nullptr, events, announcedBlockSize);

        LumbraProbeMidiEvent recorded[64];
        const auto count = take (recorded, 64);
        std::vector<Received> received;

        for (int i = 0; i < std::min (count, 64); ++i)
            received.push_back ({ recorded[i].sampleOffset, Bytes (recorded[i].bytes, recorded[i].bytes + recorded[i].numBytes) });

        return received;
    }
};

TEST_F (MidiControllerParameters, ChangesArriveAsMidiEvents)
{
    struct Case
    {
        const char* change;
        int channel, controllerNumber;
        double value;
        int sampleOffset;
        Bytes expected;
    };

    const Case cases[] = {
        { "controller 7 of channel 0 to 1.0",    0,   7, 1.0,    0, { 0xB0, 7, 127 } },
        { "controller 0 of channel 15 to 0.5",  15,   0, 0.5,   20, { 0xBF, 0, 64 } },
        { "controller 64 of channel 2 to 0.999", 2,  64, 0.999,  5, { 0xB2, 64, 127 } },
        { "channel pressure to 0.25",            0, 128, 0.25,   1, { 0xD0, 32 } },
        { "pitch wheel to 0.5, the centre",      0, 129, 0.5,   63, { 0xE0, 0, 64 } },
        { "pitch wheel of channel 3 to 1.0",     3, 129, 1.0,    2, { 0xE3, 127, 127 } },
        { "pitch wheel to 0.0",                  9, 129, 0.0,    2, { 0xE9, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.change);

        Vst3ParameterChanges changes;
        changes.add (midiCcId (c.channel, c.controllerNumber), c.sampleOffset, c.value);
        EXPECT_EQ (midiFor (changes), (std::vector<Received> { { c.sampleOffset, c.expected } }));
    }
}

TEST_F (MidiControllerParameters, EveryPointOfAQueueBecomesAnEvent)
{
    // JUCE 7.0.5 turns each point of a "MIDI CC" queue into an event, where
    // a processor parameter takes only the last point of its queue.
    Vst3ParameterChanges changes;
    changes.add (midiCcId (1, 10), 4, 0.25);
    changes.add (midiCcId (1, 10), 30, 0.75);

    EXPECT_EQ (midiFor (changes), (std::vector<Received> { { 4, { 0xB1, 10, 32 } }, { 30, { 0xB1, 10, 96 } } }));
}

TEST_F (MidiControllerParameters, EventBusNotesArriveAlongside)
{
    Vst3ParameterChanges changes;
    changes.add (midiCcId (0, 1), 40, 0.5);

    Vst3EventList events;
    events.addNoteOn (10, 0, 60, 1.0f);

    EXPECT_EQ (midiFor (changes, &events), (std::vector<Received> { { 10, { 0x90, 60, 127 } }, { 40, { 0xB0, 1, 64 } } }));
}

TEST_F (MidiControllerParameters, ABlockLongerThanAnnouncedIsProcessedInPiecesWithItsEvents)
{
    // A host that promised blocks of 64 and sends 200 samples: the processor
    // sees pieces of 64, 64, 64 and 8, each with the events inside it, at
    // offsets within the piece.
    Vst3ParameterChanges changes;
    changes.add (midiCcId (0, 1), 10, 0.5);
    changes.add (midiCcId (0, 2), 70, 0.5);
    changes.add (midiCcId (0, 3), 195, 0.5);

    EXPECT_EQ (midiFor (changes, nullptr, 200, 64),
               (std::vector<Received> { { 10, { 0xB0, 1, 64 } }, { 6, { 0xB0, 2, 64 } }, { 3, { 0xB0, 3, 64 } } }));
}

} // namespace
} // namespace lumbra::plugintest
