// lumbra-vst3's process call on a host's audio thread: once a block has
// warmed it up, a steady block allocates nothing.  The module's
// IAudioProcessor::process is called directly with buffers the test owns,
// so that every allocation counted on this thread is the module's own.

#include "../processor/AllocationCounter.h"
#include "Vst3Host.h"

#include <ostream>

namespace lumbra::plugintest
{
namespace
{

using namespace Steinberg;

struct SteadyBlocksCase
{
    const char* name;
    int announcedBlockSize;     // what setupProcessing promises
    int blockSize;              // what every process call sends
};

std::ostream& operator<< (std::ostream& stream, const SteadyBlocksCase& c)
{
    return stream << c.name;
}

/** Stereo input and output buffers and the ProcessData that points at them,
    made before anything is counted. */
class StereoBlock
{
public:
    explicit StereoBlock (int numSamples)
        : input (makeNoise (numChannels, numSamples, 17)), output (numChannels, numSamples)
    {
        inputBus.numChannels = numChannels;
        inputBus.channelBuffers32 = const_cast<float**> (input.getArrayOfWritePointers());
        outputBus.numChannels = numChannels;
        outputBus.channelBuffers32 = const_cast<float**> (output.getArrayOfWritePointers());

        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = numSamples;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inputBus;
        data.outputs = &outputBus;
    }

    static constexpr int numChannels = 2;

    juce::AudioBuffer<float> input, output;
    Vst::AudioBusBuffers inputBus, outputBus;
    Vst::ProcessData data;
};

class Vst3SteadyBlocks  : public ::testing::TestWithParam<SteadyBlocksCase> {};

TEST_P (Vst3SteadyBlocks, AllocateNothingInTheModule)
{
    const auto& c = GetParam();
    constexpr int numSteadyBlocks = 16;

    Vst3Module module;
    Vst3Instance instance (module);
    ASSERT_TRUE (instance.isValid());

    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, c.announcedBlockSize, 48000.0 };
    ASSERT_EQ (instance.processor->setupProcessing (setup), kResultTrue);
    ASSERT_EQ (instance.component->setActive (true), kResultOk);
    instance.processor->setProcessing (true);

    StereoBlock block (c.blockSize);
    EXPECT_EQ (instance.processor->process (block.data), kResultTrue) << "the warm-up block";

    long allocations = 0;
    int blocksProcessed = 0;

    {
        const test::ScopedAllocationCount count;

        for (int i = 0; i < numSteadyBlocks; ++i)
            blocksProcessed += instance.processor->process (block.data) == kResultTrue ? 1 : 0;

        allocations = count.getCount();
    }

    EXPECT_EQ (blocksProcessed, numSteadyBlocks);
    EXPECT_EQ (allocations, 0) << "heap allocations in " << numSteadyBlocks << " steady blocks";
    EXPECT_TRUE (differsFrom (block.output, block.input)) << "the module did not process the blocks";

    instance.processor->setProcessing (false);
    instance.component->setActive (false);
}

INSTANTIATE_TEST_SUITE_P (Vst3RealTime, Vst3SteadyBlocks, ::testing::Values (
    SteadyBlocksCase { "Blocks64",                 64,  64 },
    SteadyBlocksCase { "Blocks512",               512, 512 },
    SteadyBlocksCase { "LongerThanAnnounced",     128, 512 }),   // processed in pieces
    [] (const auto& info) { return std::string (info.param.name); });

} // namespace
} // namespace lumbra::plugintest
