// The modules under load and abuse: many instances processing at once, the
// module loaded and unloaded again, and random bytes given as state.

#include "Vst2Host.h"
#include "Vst3Host.h"

#include <thread>

namespace lumbra::plugintest
{
namespace
{

constexpr int numInstances = 16;
// The rate and block size are shared by the module runs and their processDirectly references, so
// the two can be compared sample for sample.
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 256;

/** Runs one job per instance, each on its own thread, all at once. */
template <typename Job>
void runConcurrently (int count, Job&& job)
{
    std::vector<std::thread> threads;

    // Each thread captures job by reference and its own index by value; job stays alive because
    // every thread is joined before this function returns.
    for (int i = 0; i < count; ++i)
        threads.emplace_back ([&job, i] { job (i); });

    // Joining every thread before returning means that everything the jobs wrote is complete when
    // the caller reads it.
    for (auto& thread : threads)
        thread.join();
}

/** Random blocks of assorted sizes, reproducible from the seed. */
std::vector<juce::MemoryBlock> randomBlocks (juce::int64 seed)
{
    juce::Random random (seed);
    std::vector<juce::MemoryBlock> blocks;

    // Eleven sizes with four different random blocks each give 44 blocks, and the garbled state
    // block below makes 45.
    for (const auto size : { 1, 7, 8, 9, 23, 24, 100, 176, 177, 1000, 5000 })
    {
        for (int copy = 0; copy < 4; ++copy)
        {
            juce::MemoryBlock block ((size_t) size);
            random.fillBitsRandomly (block.getData(), block.getSize());
            blocks.push_back (std::move (block));
        }
    }

    // A valid header of the processor's state block with a garbled document.
    auto garbled = processorState();
    // The first 8 bytes stay as processorState wrote them and every later byte is randomised, so
    // the parser sees an intact header followed by a corrupt body.
    random.fillBitsRandomly (static_cast<char*> (garbled.getData()) + 8, garbled.getSize() - 8);
    blocks.push_back (garbled);
    return blocks;
}

//==============================================================================
TEST (Robustness, SixteenVst2InstancesProcessAtOnce)
{
    const auto input = makeNoise (2, 8192, 31);
    // One in-process processor gives the expected output; all 16 instances must match it bit for
    // bit, so state that leaks between instances running on different threads shows up as a
    // mismatch.
    const auto expected = processDirectly (input, sampleRate, blockSize);

    Vst2Module module;
    std::vector<Vst2Effect*> effects;

    // All effects are created on the test thread before any thread starts; only the processing
    // runs concurrently.
    for (int i = 0; i < numInstances; ++i)
    {
        effects.push_back (module.createEffect());
        // ASSERT_NE ends the test on failure, and the effects already created are then closed by
        // module's destructor.
        ASSERT_NE (effects.back(), nullptr);
    }

    std::vector<juce::AudioBuffer<float>> outputs ((size_t) numInstances);
    runConcurrently (numInstances, [&] (int i)
    {
        // Each thread writes only its own slot of the pre-sized vector, so the threads need no
        // lock between them.
        outputs[(size_t) i] = processWithEffect (effects[(size_t) i], input, sampleRate, blockSize);
    });

    for (int i = 0; i < numInstances; ++i)
    {
        EXPECT_TRUE (identical (outputs[(size_t) i], expected)) << "instance " << i;
        // Closing through module removes the effect from its list, so module's destructor doesn't
        // send close to it a second time.
        module.close (effects[(size_t) i]);
    }
}

TEST (Robustness, SixteenVst3InstancesProcessAtOnce)
{
    const auto input = makeNoise (2, 8192, 31);
    const auto expected = processDirectly (input, sampleRate, blockSize);

    Vst3Module module;
    std::vector<std::unique_ptr<Vst3Instance>> instances;

    for (int i = 0; i < numInstances; ++i)
    {
        // Heap allocation keeps each instance at a fixed address while the vector grows.
        instances.push_back (std::make_unique<Vst3Instance> (module));
        ASSERT_TRUE (instances.back()->isValid());
    }

    std::vector<juce::AudioBuffer<float>> outputs ((size_t) numInstances);
    runConcurrently (numInstances, [&] (int i)
    {
        outputs[(size_t) i] = instances[(size_t) i]->process (input, sampleRate, blockSize);
    });

    for (int i = 0; i < numInstances; ++i)
        EXPECT_TRUE (identical (outputs[(size_t) i], expected)) << "instance " << i;

    // Every instance is destroyed here, while module is still alive.
    instances.clear();
}

//==============================================================================
TEST (Robustness, ModulesLoadAndUnloadTwice)
{
    const auto input = makeNoise (2, 2048, 37);
    const auto expected = processDirectly (input, sampleRate, blockSize);

    // Each round opens both modules and destroys them inside their own scopes, so the second round
    // loads them again after the first round's objects are gone; SCOPED_TRACE tags failures with
    // the round number.
    for (int round = 1; round <= 2; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));

        {
            Vst3Module module;
            Vst3Instance instance (module);
            ASSERT_TRUE (instance.isValid());
            EXPECT_TRUE (identical (instance.process (input, sampleRate, blockSize), expected));
        }

        {
            Vst2Module module;
            auto* effect = module.createEffect();
            ASSERT_NE (effect, nullptr);
            EXPECT_TRUE (identical (processWithEffect (effect, input, sampleRate, blockSize), expected));
        }
    }
}

//==============================================================================
TEST (Robustness, RandomVst3StatesAreSurvived)
{
    Vst3Module module;
    Vst3Instance instance (module);
    ASSERT_TRUE (instance.isValid());

    // The results of these calls are ignored: the instance only has to come through all 45 blocks
    // and then still take a valid state.
    for (const auto& block : randomBlocks (41))
        instance.setState (block);

    // The valid block selects program 2, so both the state read back and the audio must then equal
    // those of a processor set directly to program 2.
    const auto valid = processorState ([] (YimCore& p) { p.setCurrentProgram (2); });
    EXPECT_EQ (instance.setState (valid), Steinberg::kResultTrue);
    // The state must come back byte for byte as it was set.
    EXPECT_EQ (instance.getProcessorState(), valid);

    const auto input = makeNoise (2, 2048, 43);
    EXPECT_TRUE (identical (instance.process (input, sampleRate, blockSize),
                            processDirectly (input, sampleRate, blockSize, [] (YimCore& p) { p.setCurrentProgram (2); })));
}

TEST (Robustness, RandomVst2ChunksAreSurvived)
{
    Vst2Module module;
    auto* effect = module.createEffect();
    ASSERT_NE (effect, nullptr);

    for (const auto& block : randomBlocks (47))
        setChunk (effect, block.getData(), block.getSize());

    const auto valid = processorState ([] (YimCore& p) { p.setCurrentProgram (2); });
    setChunk (effect, valid.getData(), valid.getSize());
    // The valid chunk must replace whatever the random chunks left and read back byte for byte.
    EXPECT_EQ (getChunk (effect), valid);

    const auto input = makeNoise (2, 2048, 43);
    EXPECT_TRUE (identical (processWithEffect (effect, input, sampleRate, blockSize),
                            processDirectly (input, sampleRate, blockSize, [] (YimCore& p) { p.setCurrentProgram (2); })));
}

} // namespace
} // namespace lumbra::plugintest
