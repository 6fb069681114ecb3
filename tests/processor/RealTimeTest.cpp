// Real-time behaviour: steady blocks allocate nothing, and calls from a
// second thread while blocks run are free of data races (this test is run
// in a ThreadSanitizer build as well).

#include "AllocationCounter.h"
#include "TestSupport.h"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <thread>

namespace lumbra::test
{

namespace
{
    void* volatile allocationSink = nullptr;
} // namespace

TEST (RealTime, AllocationCounterSeesAllocations)
{
    ScopedAllocationCount count;

    allocationSink = ::operator new (16);
    ::operator delete (allocationSink);
    EXPECT_EQ (count.getCount(), 1);

    if (ScopedAllocationCount::countsMallocFamily())
    {
        allocationSink = std::malloc (16);
        std::free (allocationSink);
        EXPECT_EQ (count.getCount(), 2);
    }
}

TEST (RealTime, SteadyBlocksDoNotAllocate)
{
    struct Case
    {
        int numChannels;
        int blockSize;
    };

    const Case cases[] = { { 2, 512 }, { 2, 1 }, { 1, 64 }, { 2, 0 } };

    for (const auto& c : cases)
    {
        auto p = makeProcessor (48000.0);

        if (c.numChannels == 1)
        {
            juce::AudioProcessor::BusesLayout mono;
            mono.inputBuses.add (juce::AudioChannelSet::mono());
            mono.outputBuses.add (juce::AudioChannelSet::mono());
            ASSERT_TRUE (p->setBusesLayout (mono));
        }

        auto buffer = makeNoise (c.numChannels, c.blockSize, 1);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 64, 0.5f), 0);
        p->processBlock (buffer, midi);   // the first block follows the host's rate: that may allocate

        ScopedAllocationCount count;

        for (int block = 0; block < 50; ++block)
            p->processBlock (buffer, midi);

        EXPECT_EQ (count.getCount(), 0) << c.numChannels << " channel(s), " << c.blockSize << " samples";
    }
}

TEST (RealTime, ConcurrentCallsWhileProcessing)
{
    auto p = makeProcessor();
    ChangeCounter changes (*p);   // change messages are posted from both threads

    p->changeProgramName (2, "named");
    const auto validState = saveState (*p);
    auto damagedState = validState;
    static_cast<char*> (damagedState.getData())[8] ^= 0x20;   // the first '<'
    const auto otherProgramState = wrapText ("<yim curprogram=\"4\"><programs><program wet=\"0.9\"/></programs>"
                                             "<midimap><map param=\"2\" controllernumber=\"11\"/></midimap></yim>");

    std::atomic<bool> audioFinished { false };

    std::thread audioThread ([&]
    {
        auto buffer = makeNoise (2, 64, 2);
        juce::MidiBuffer midi;

        for (int block = 0; block < 3000; ++block)
        {
            // Every so often the host changes rate, so the audio thread
            // rebuilds and re-applies the current program.
            if (block % 300 == 0)
                p->setRateAndBufferSizeDetails (block % 600 == 0 ? 48000.0 : 44100.0, 64);

            p->processBlock (buffer, midi);
        }

        audioFinished = true;
    });

    const float awkwardValues[] = { 0.0f, 0.5f, 1.0f, -1.0f, 3.0f, std::numeric_limits<float>::quiet_NaN(),
                                    std::numeric_limits<float>::infinity() };
    juce::Random random (42);
    int operations = 0;

    while (! audioFinished || operations < 2000)
    {
        switch (operations % 8)
        {
            case 0: loadState (*p, validState); break;
            case 1: loadState (*p, damagedState); break;
            case 2: loadState (*p, otherProgramState); break;
            case 3: p->setCurrentProgram (random.nextInt (12) - 1); break;
            case 4: p->changeProgramName (random.nextInt (10), "p" + juce::String (operations)); break;
            case 5: saveState (*p); break;
            default:
                p->setParameter (random.nextInt (11), awkwardValues[random.nextInt ((int) std::size (awkwardValues))]);
                p->getParameter (random.nextInt (10));
                p->getProgramName (random.nextInt (10));
                break;
        }

        ++operations;
    }

    audioThread.join();

    EXPECT_GE (changes.takeDelivered(), 1);
    EXPECT_GE (p->getCurrentProgram(), 0);
    EXPECT_LT (p->getCurrentProgram(), 10);

    loadState (*p, validState);
    EXPECT_EQ (p->getCurrentProgram(), 9);
    EXPECT_EQ (p->getProgramName (2), "named");
}

} // namespace lumbra::test
