// lumbra-vst3's process call on a host's audio thread: once a block has
// warmed it up, a steady block allocates nothing.  The module's
// IAudioProcessor::process is called directly, as a lean host calls it
// (Vst3LeanHost, which the module benchmark times), with buffers the test
// owns, so that every allocation counted on this thread is the module's own.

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

class Vst3SteadyBlocks  : public ::testing::TestWithParam<SteadyBlocksCase> {};

TEST_P (Vst3SteadyBlocks, AllocateNothingInTheModule)
{
    const auto& c = GetParam();
    constexpr int numSteadyBlocks = 16;

    Vst3Module module;
    Vst3Instance instance (module);
    ASSERT_TRUE (instance.isValid());

    // The host's side is made before anything is counted.
    const hosting::Vst3ProcessingSession session (*instance.component, *instance.processor, 48000.0, c.announcedBlockSize);
    ASSERT_TRUE (session.isRunning()) << session.getError();

    hosting::Vst3StereoBlock block (makeNoise (hosting::Vst3StereoBlock::numChannels, c.blockSize, 17));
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
}

INSTANTIATE_TEST_SUITE_P (Vst3RealTime, Vst3SteadyBlocks, ::testing::Values (
    SteadyBlocksCase { "Blocks64",                 64,  64 },
    SteadyBlocksCase { "Blocks512",               512, 512 },
    SteadyBlocksCase { "LongerThanAnnounced",     128, 512 }),   // processed in pieces
    [] (const auto& info) { return std::string (info.param.name); });

} // namespace
} // namespace lumbra::plugintest
