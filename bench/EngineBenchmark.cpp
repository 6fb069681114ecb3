// Cost of the reverb engine per stereo frame (the lane-parallel build the
// plug-in runs and the scalar reference), next to JUCE's own reverb
// measured in the same run, plus memory per engine and the cost of the
// quiet tail after a loud burst (which must match the cost of noise: no
// denormal slowdown), and the whole processor's block call (the callback
// lock, the parameter mapping and the block loop on top of the engine).
//
// Run: build/bench/lumbra_engine_bench
// On a shared machine: --benchmark_repetitions=5
// --benchmark_enable_random_interleaving=true; the summary then shows the
// best repetition of each.

#include "ReverbEngine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#if LUMBRA_BENCH_PROCESSOR
 #include <YimCore.h>
#endif

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{
    constexpr int framesPerIteration = 512;

    /** The lane loop the plug-in would run on this machine. */
    const lumbra::LaneInstructionSet bestLanes = lumbra::getLaneInstructionSet();

    struct StereoBlock
    {
        std::vector<float> left, right;

        StereoBlock (int frames, float level, unsigned seed)
            : left ((size_t) frames), right ((size_t) frames)
        {
            std::mt19937 random (seed);
            std::uniform_real_distribution<float> uniform (-level, level);

            for (int n = 0; n < frames; ++n)
            {
                left[(size_t) n] = uniform (random);
                right[(size_t) n] = uniform (random);
            }
        }
    };

    template <typename Engine>
    void runEngine (Engine& engine, StereoBlock& io, const StereoBlock& source)
    {
        io.left = source.left;
        io.right = source.right;
        engine.processBlock (io.left.data(), io.right.data(), (int) io.left.size());
    }

    template <typename Engine>
    void engineNoise (benchmark::State& state, float rate, bool realStereo, lumbra::LaneInstructionSet lanes)
    {
        lumbra::setLaneInstructionSet (lanes);
        Engine engine;
        engine.initialize (rate);
        engine.plate.realStereo = realStereo;

        const StereoBlock source (framesPerIteration, 0.5f, 1);
        StereoBlock io (framesPerIteration, 0.0f, 0);

        for (auto _ : state)
        {
            runEngine (engine, io, source);
            benchmark::DoNotOptimize (io.left.data());
            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed (state.iterations() * framesPerIteration);
        state.counters["bytes_per_engine"] = (double) engine.getMemoryBytes();
    }

    template <typename Engine>
    void engineSilenceAfterBurst (benchmark::State& state, float rate)
    {
        lumbra::setLaneInstructionSet (bestLanes);
        Engine engine;
        engine.initialize (rate);
        engine.plate.realStereo = true;
        engine.plate.roomSize = 0.965f;

        // Five seconds of loud noise, then twenty of silence: the tail is
        // then far below audibility, where unguarded filters go denormal.
        const StereoBlock burst (framesPerIteration, 1.0f, 2);
        const StereoBlock silence (framesPerIteration, 0.0f, 0);
        StereoBlock io (framesPerIteration, 0.0f, 0);
        const int blocksPerSecond = (int) rate / framesPerIteration;

        for (int b = 0; b < 5 * blocksPerSecond; ++b)
            runEngine (engine, io, burst);

        for (int b = 0; b < 20 * blocksPerSecond; ++b)
            runEngine (engine, io, silence);

        for (auto _ : state)
        {
            runEngine (engine, io, silence);
            benchmark::DoNotOptimize (io.left.data());
            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed (state.iterations() * framesPerIteration);
    }

    void juceReverb (benchmark::State& state, float rate)
    {
        juce::Reverb reverb;   // default parameters
        reverb.setSampleRate (rate);

        const StereoBlock source (framesPerIteration, 0.5f, 1);
        StereoBlock io (framesPerIteration, 0.0f, 0);

        for (auto _ : state)
        {
            io.left = source.left;
            io.right = source.right;
            reverb.processStereo (io.left.data(), io.right.data(), framesPerIteration);
            benchmark::DoNotOptimize (io.left.data());
            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed (state.iterations() * framesPerIteration);
    }

   #if LUMBRA_BENCH_PROCESSOR
    /** YimCore::processBlock as a host calls it: under the callback lock, in
        blocks of the given size, 512 frames per iteration. */
    void processorBlocks (benchmark::State& state, double rate, int blockSize)
    {
        lumbra::setLaneInstructionSet (bestLanes);
        lumbra::YimCore processor;
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);

        const StereoBlock source (framesPerIteration, 0.5f, 1);
        juce::AudioBuffer<float> buffer (2, framesPerIteration);
        juce::MidiBuffer midi;

        for (auto _ : state)
        {
            buffer.copyFrom (0, 0, source.left.data(), framesPerIteration);
            buffer.copyFrom (1, 0, source.right.data(), framesPerIteration);

            for (int start = 0; start < framesPerIteration; start += blockSize)
            {
                juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, blockSize);
                const juce::ScopedLock lock (processor.getCallbackLock());
                processor.processBlock (block, midi);
            }

            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed (state.iterations() * framesPerIteration);
    }
   #endif

    void registerAll()
    {
        using Fast = lumbra::ReverbEngine;
        using Scalar = lumbra::ReferenceReverbEngine;
        using lumbra::LaneInstructionSet;
        const bool avx2 = lumbra::supportsLaneInstructionSet (LaneInstructionSet::avx2);

        for (float rate : { 44100.0f, 48000.0f, 96000.0f })
        {
            const std::string suffix = "/" + std::to_string ((int) rate);
            benchmark::RegisterBenchmark (("juce_Reverb" + suffix).c_str(), juceReverb, rate);

            for (bool realStereo : { true, false })
            {
                const std::string mode = realStereo ? "real_stereo" : "mono";

                if (avx2)
                    benchmark::RegisterBenchmark (("fast_avx2_" + mode + suffix).c_str(), engineNoise<Fast>, rate, realStereo, LaneInstructionSet::avx2);

                benchmark::RegisterBenchmark (("fast_sse2_" + mode + suffix).c_str(), engineNoise<Fast>, rate, realStereo, LaneInstructionSet::baseline);
                benchmark::RegisterBenchmark (("scalar_" + mode + suffix).c_str(), engineNoise<Scalar>, rate, realStereo, bestLanes);
            }
        }

       #if LUMBRA_BENCH_PROCESSOR
        for (int blockSize : { 64, 512 })
            benchmark::RegisterBenchmark (("YimCore_processBlock_" + std::to_string (blockSize) + "/48000").c_str(),
                                          processorBlocks, 48000.0, blockSize);
       #endif

        benchmark::RegisterBenchmark ("fast_silence_after_burst/48000", engineSilenceAfterBurst<Fast>, 48000.0f);
        benchmark::RegisterBenchmark ("scalar_silence_after_burst/48000", engineSilenceAfterBurst<Scalar>, 48000.0f);
    }

    /** Prints the usual table, then ns per frame (the best repetition), the
        ratio to JUCE's reverb at the same rate, and instances that fit in
        real time on one core. */
    class SummaryReporter : public benchmark::ConsoleReporter
    {
    public:
        void ReportRuns (const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns (runs);

            // With repetitions, the best one counts: on a shared machine the
            // others measure the neighbours as well.
            for (const auto& run : runs)
            {
                if (run.run_type != Run::RT_Iteration || run.iterations <= 0)
                    continue;

                const double ns = run.GetAdjustedRealTime() / framesPerIteration;
                const auto known = nsPerFrame.find (run.benchmark_name());

                if (known == nsPerFrame.end() || ns < known->second)
                    nsPerFrame[run.benchmark_name()] = ns;
            }
        }

        void printSummary() const
        {
            std::printf ("\n%-36s %12s %14s %22s\n", "benchmark", "ns/frame", "x juce::Reverb", "real-time instances");

            for (const auto& [name, ns] : nsPerFrame)
            {
                const auto slash = name.rfind ('/');
                const std::string rate = name.substr (slash + 1);
                const auto reference = nsPerFrame.find ("juce_Reverb/" + rate);
                const double ratio = reference != nsPerFrame.end() ? ns / reference->second : 0.0;
                const double instances = 1.0e9 / (ns * std::stod (rate));

                std::printf ("%-36s %12.2f %14.2f %22.0f\n", name.c_str(), ns, ratio, instances);
            }
        }

    private:
        std::map<std::string, double> nsPerFrame;
    };
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    registerAll();

    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    reporter.printSummary();

    for (float rate : { 44100.0f, 96000.0f })
    {
        lumbra::ReverbEngine engine;
        engine.initialize (rate);
        std::printf ("memory per engine at %g Hz: %zu bytes\n", (double) rate, engine.getMemoryBytes());
    }

    benchmark::Shutdown();
    return 0;
}
