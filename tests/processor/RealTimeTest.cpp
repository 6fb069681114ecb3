// Real-time behaviour: blocks allocate nothing from the first one after
// prepareToPlay() on, parameter writes on the audio thread neither allocate
// nor lock nor make a system call, an out-of-memory error in a rebuild does
// not escape the block, and calls from a second thread while blocks run are
// free of data races (this test is run in a ThreadSanitizer build as well).

#include "AllocationCounter.h"
#include "SystemCallCounter.h"
#include "TestSupport.h"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <optional>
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
        double sampleRate;
    };

    const Case cases[] = { { 2, 512, 48000.0 }, { 2, 1, 44100.0 }, { 1, 64, 96000.0 }, { 2, 0, 48000.0 },
                           { 2, 64, 192000.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.numChannels) + " channel(s), " + juce::String (c.blockSize)
                      + " samples at " + juce::String (c.sampleRate) + " Hz");

        auto p = std::make_unique<YimCore>();

        if (c.numChannels == 1)
        {
            juce::AudioProcessor::BusesLayout mono;
            mono.inputBuses.add (juce::AudioChannelSet::mono());
            mono.outputBuses.add (juce::AudioChannelSet::mono());
            ASSERT_TRUE (p->setBusesLayout (mono));
        }

        // As a host starts playback: rate and block size, then prepare.
        p->setRateAndBufferSizeDetails (c.sampleRate, c.blockSize);
        p->prepareToPlay (c.sampleRate, c.blockSize);

        auto buffer = makeNoise (c.numChannels, c.blockSize, 1);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 64, 0.5f), 0);

        {
            // From the very first block on.
            ScopedAllocationCount count;

            for (int block = 0; block < 50; ++block)
                p->processBlock (buffer, midi);

            EXPECT_EQ (count.getCount(), 0);
        }

        EXPECT_EQ (p->engine->getSampleRate(), (float) c.sampleRate);
    }
}

TEST (RealTime, ParameterWritesOnTheAudioThreadWithTheEditorOpen)
{
    // Hosts automate on the audio thread.  With the editor open, a write
    // must still not allocate, lock or enter the kernel; the processor's
    // own callback lock, once per block, is the only lock there.
    auto p = makeProcessor (48000.0);
    p->prepareToPlay (48000.0, 64);
    std::unique_ptr<juce::AudioProcessorEditor> editor (p->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    auto* editorTimer = dynamic_cast<juce::Timer*> (editor.get());
    ASSERT_NE (editorTimer, nullptr);

    constexpr int numBlocks = 1000;
    std::atomic<bool> audioFinished { false };
    long allocations = -1, writes = -1, locks = -1;

    std::thread audioThread ([&]
    {
        auto buffer = makeNoise (2, 64, 3);
        juce::MidiBuffer midi;

        ScopedAllocationCount allocationCount;
        ScopedSystemCallCount callCount;

        for (int block = 0; block < numBlocks; ++block)
        {
            for (int index = 1; index <= 9; ++index)
                p->setParameter (index, (float) ((block + index) % 100) / 100.0f);

            p->processBlock (buffer, midi);
        }

        allocations = allocationCount.getCount();
        writes = callCount.getWrites();
        locks = callCount.getLocks();
        audioFinished = true;
    });

    // Meanwhile the message thread runs the editor and delivers messages.
    while (! audioFinished)
    {
        p->dispatchPendingMessages();
        editorTimer->timerCallback();
        std::this_thread::yield();
    }

    audioThread.join();

    EXPECT_EQ (allocations, 0);

    if (ScopedSystemCallCount::countsCalls())
    {
        EXPECT_EQ (writes, 0);
        EXPECT_EQ (locks, numBlocks) << "one lock per block, the processor's callback lock";
    }

    // The editor still learns of the writes: the processor's flag is up
    // until the editor's next tick takes it.
    p->setParameter (2, 0.25f);
    EXPECT_TRUE (p->takeChangeForEditor());
    EXPECT_FALSE (p->takeChangeForEditor());
}

TEST (RealTime, OutOfMemoryWhileRebuildingKeepsTheRunningEngine)
{
    const auto input = makeNoise (2, 256, 5);
    auto p = makeProcessor (44100.0);
    auto unchanged = makeProcessor (44100.0);   // what the running engine sounds like

    // One block through both; with failingAllocations, every allocation of
    // the tested processor's block fails.  Returns the refusals.
    const auto processBoth = [&] (const char* when, bool failingAllocations)
    {
        auto a = input;
        auto b = input;
        long refusals = 0;
        bool threw = false;

        {
            std::optional<ScopedAllocationFailure> failure;

            if (failingAllocations)
                failure.emplace();

            try
            {
                process (*p, a);
            }
            catch (...)
            {
                threw = true;
            }

            refusals = failure.has_value() ? failure->getRefusals() : 0;
        }

        EXPECT_FALSE (threw) << when;
        process (*unchanged, b);
        EXPECT_TRUE (buffersAreIdentical (a, b)) << when;
        return refusals;
    };

    processBoth ("before the change of rate", false);

    // The host changes the rate without preparing; the rebuild in the block
    // runs out of memory.
    p->setRateAndBufferSizeDetails (48000.0, 256);
    EXPECT_GT (processBoth ("in the block whose rebuild fails", true), 0) << "the rebuild was tried";
    EXPECT_EQ (p->engine->getSampleRate(), 44100.0f);

    // The following blocks do not try again on the audio thread.
    EXPECT_EQ (processBoth ("in the next block", true), 0);

    // prepareToPlay() tries again, and may fail the same way ...
    {
        ScopedAllocationFailure failure;
        bool threw = false;

        try
        {
            p->prepareToPlay (48000.0, 256);
        }
        catch (...)
        {
            threw = true;
        }

        EXPECT_GT (failure.getRefusals(), 0);
        EXPECT_FALSE (threw);
    }

    processBoth ("after a failed prepare", false);

    // ... until it succeeds: the engine then runs at the host's rate with
    // the current program's values.
    p->prepareToPlay (48000.0, 256);
    EXPECT_EQ (p->engine->getSampleRate(), 48000.0f);

    auto fresh = makeProcessor (48000.0);
    fresh->prepareToPlay (48000.0, 256);
    EXPECT_TRUE (EngineInputs::of (*p->engine) == EngineInputs::of (*fresh->engine));

    auto a = input;
    auto b = input;
    process (*p, a);
    process (*fresh, b);
    EXPECT_TRUE (buffersAreIdentical (a, b));
}

TEST (RealTime, RateChangesWhileProgramsSwitchLeaveEveryRecordIntact)
{
    // After a change of rate the audio thread feeds the current program to
    // the new engine while the host may switch programs on another thread.
    // No record may ever take another program's values.
    auto p = makeProcessor();
    auto factory = makeProcessor();
    std::atomic<bool> audioFinished { false };

    std::thread audioThread ([&]
    {
        auto buffer = makeNoise (2, 1, 8);
        juce::MidiBuffer midi;

        for (int block = 0; block < 1500; ++block)
        {
            p->setRateAndBufferSizeDetails (block % 2 == 0 ? 48000.0 : 44100.0, 1);
            p->processBlock (buffer, midi);
        }

        audioFinished = true;
    });

    for (int switches = 0; ! audioFinished; ++switches)
        p->setCurrentProgram (switches % 2 == 0 ? 3 : 4);

    audioThread.join();

    for (int program = 0; program < 10; ++program)
        for (int index = 0; index < 10; ++index)
            EXPECT_EQ (p->programBank[(size_t) program].getValue (index), factory->programBank[(size_t) program].getValue (index))
                << "program " << program << ", parameter " << index;
}

TEST (RealTime, ConcurrentCallsWhileProcessing)
{
    auto p = makeProcessor();
    ChangeCounter changes (*p);   // the state and program calls post change messages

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
