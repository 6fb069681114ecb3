// Cost per stereo frame of the plug-in as a host calls it: lumbra-vst3 from
// the build tree, loaded through JUCE's VST3 hosting, next to its peers in
// the same run: JUCE's juce::Reverb (the baseline), the scalar reference
// engine, and the Dragonfly Plate reverb (Debian package
// dragonfly-reverb-vst, a VST2 module) loaded through JUCE's VST2 hosting.
// Two more rows show what the hosting itself costs: lumbra-vst3's
// IAudioProcessor::process called directly, as a lean host calls it (the
// module's own cost, without JUCE's host wrapper, which looks at a change
// flag of every one of the module's parameters in every block), and the
// processor called directly, without the module.
//
// Every case runs at 48 kHz on stereo noise, in blocks of 64 and of 512
// frames, one block per iteration; each instance is made and prepared once,
// before anything is measured, in its own start-up program.  The repetitions
// of all cases are interleaved, and the table at the end takes the best
// repetition of each: on a shared machine the others measure the neighbours
// as well.  Its last column counts the operator new calls per block, which
// must be 0 on an audio thread.  A case whose last block comes out equal to
// its input, or that the plug-in refuses, is reported as an error instead
// of a figure: an early return must not look fast.
//
// Run: build-test/bench/lumbra_module_bench
// (ten interleaved repetitions unless other --benchmark_ flags are given).

#include "ReverbEngine.h"
#include "Vst3LeanHost.h"

#include <YimCore.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <unistd.h>

//==============================================================================
// Every operator new in the program, including those the loaded modules make
// through the C++ library, is counted, so that the table can show that the
// measured block calls allocate nothing.

namespace
{
    std::atomic<std::uint64_t> operatorNewCalls { 0 };
}

void* operator new (std::size_t size)
{
    operatorNewCalls.fetch_add (1, std::memory_order_relaxed);

    if (void* memory = std::malloc (size == 0 ? 1 : size))
        return memory;

    throw std::bad_alloc();
}

void operator delete (void* memory) noexcept                { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept   { std::free (memory); }

//==============================================================================
namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSizes[] = { 64, 512 };
    constexpr int numNoiseFrames = 48 * 1024;      // a multiple of every block size

    const char* const peerModulePaths[] = {
        "/usr/lib/lxvst/DragonflyPlateReverb-vst.so",      // the Debian package's
        "/usr/local/lib/lxvst/DragonflyPlateReverb-vst.so"
    };

    /** Something that processes a stereo block, in place unless it says otherwise. */
    class BlockProcessor
    {
    public:
        virtual ~BlockProcessor() = default;

        /** The channels the buffer needs; the first two carry the signal. */
        virtual int getNumChannels() const  { return 2; }

        /** Processes the block and gives the buffer that holds the result. */
        virtual const juce::AudioBuffer<float>& process (juce::AudioBuffer<float>& block) = 0;

        /** Why the blocks were not processed; empty when they were. */
        virtual std::string getProblem() const  { return {}; }
    };

    /** A plug-in instance, prepared the way a host prepares one. */
    class HostedPlugin  : public BlockProcessor
    {
    public:
        HostedPlugin (std::unique_ptr<juce::AudioPluginInstance> instanceToUse, int blockSize)
            : instance (std::move (instanceToUse))
        {
            instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
            instance->prepareToPlay (sampleRate, blockSize);
            midi.ensureSize (1024);
        }

        ~HostedPlugin() override    { instance->releaseResources(); }

        int getNumChannels() const override
        {
            return juce::jmax (2, instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
        }

        const juce::AudioBuffer<float>& process (juce::AudioBuffer<float>& block) override
        {
            instance->processBlock (block, midi);
            return block;
        }

        /** The start-up program, and the parameter count (JUCE's VST3 host
            looks at a flag of every parameter in every block). */
        juce::String describe() const
        {
            const int program = instance->getCurrentProgram();
            return "program " + juce::String (program) + " \"" + instance->getProgramName (program) + "\", "
                   + juce::String (instance->getParameters().size()) + " parameters";
        }

    private:
        std::unique_ptr<juce::AudioPluginInstance> instance;
        juce::MidiBuffer midi;
    };

    class JuceReverb  : public BlockProcessor
    {
    public:
        JuceReverb()    { reverb.setSampleRate (sampleRate); }     // default parameters

        const juce::AudioBuffer<float>& process (juce::AudioBuffer<float>& block) override
        {
            reverb.processStereo (block.getWritePointer (0), block.getWritePointer (1), block.getNumSamples());
            return block;
        }

    private:
        juce::Reverb reverb;
    };

    /** The processor itself, called as JUCE's clients call it (under its
        callback lock): what the hosted module costs without the hosting. */
    class DirectProcessor  : public BlockProcessor
    {
    public:
        explicit DirectProcessor (int blockSize)
        {
            processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
            processor.prepareToPlay (sampleRate, blockSize);
        }

        ~DirectProcessor() override     { processor.releaseResources(); }

        const juce::AudioBuffer<float>& process (juce::AudioBuffer<float>& block) override
        {
            const juce::ScopedLock lock (processor.getCallbackLock());
            processor.processBlock (block, midi);
            return block;
        }

    private:
        lumbra::YimCore processor;
        juce::MidiBuffer midi;
    };

    /** A VST3 module's IAudioProcessor::process called directly, as a lean
        host calls it (Vst3LeanHost): set up for stereo at the block size,
        switched on, then every block with no parameter changes and no
        events, the input bus reading the block and the output bus writing a
        buffer of its own.  Hosts keep their own parameter queues; JUCE's
        VST3 host wrapper instead looks at a change flag of every parameter
        of the module in every block, so this is the module's own cost. */
    class LeanVst3Host  : public BlockProcessor
    {
    public:
        LeanVst3Host (std::shared_ptr<const lumbra::hosting::Vst3ModuleLibrary> libraryToUse,
                      const Steinberg::TUID classId, int blockSize)
            : library (std::move (libraryToUse)), effect (*library, classId), stereo (blockSize)
        {
            if (effect.isValid())
                session = std::make_unique<lumbra::hosting::Vst3ProcessingSession> (*effect.getComponent(), *effect.getProcessor(),
                                                                                    sampleRate, blockSize);
        }

        /** Why the module cannot process; empty when it can. */
        juce::String getSetUpError() const
        {
            if (effect.getError().isNotEmpty() || ! effect.isValid())
                return effect.getError().isNotEmpty() ? effect.getError() : juce::String ("no audio processor");

            return session->getError();
        }

        const juce::AudioBuffer<float>& process (juce::AudioBuffer<float>& block) override
        {
            stereo.inputBus.channelBuffers32 = const_cast<float**> (block.getArrayOfWritePointers());

            if (effect.getProcessor()->process (stereo.data) != Steinberg::kResultTrue)
                ++refusedBlocks;

            return stereo.output;
        }

        std::string getProblem() const override
        {
            return refusedBlocks == 0 ? std::string()
                                      : "process() refused " + std::to_string (refusedBlocks) + " blocks";
        }

    private:
        std::shared_ptr<const lumbra::hosting::Vst3ModuleLibrary> library;
        lumbra::hosting::Vst3EffectComponent effect;
        std::unique_ptr<lumbra::hosting::Vst3ProcessingSession> session;
        lumbra::hosting::Vst3StereoBlock stereo;
        std::uint64_t refusedBlocks = 0;
    };

    /** The scalar reference engine with the inputs the processor's start-up
        program gives its own engine. */
    class ReferenceEngine  : public BlockProcessor
    {
    public:
        ReferenceEngine()
        {
            engine.initialize ((float) sampleRate);
            copyInputs (*lumbra::YimCore().engine, engine);
        }

        const juce::AudioBuffer<float>& process (juce::AudioBuffer<float>& block) override
        {
            engine.processBlock (block.getWritePointer (0), block.getWritePointer (1), block.getNumSamples());
            return block;
        }

    private:
        template <typename From, typename To>
        static void copyInputs (const From& from, To& to)
        {
            const auto copy = [] (auto& destination, const auto& source)
            {
                destination.store (source.load (std::memory_order_relaxed), std::memory_order_relaxed);
            };

            copy (to.dryLevel, from.dryLevel);
            copy (to.wetLevel, from.wetLevel);
            copy (to.stereoWidth, from.stereoWidth);
            copy (to.power, from.power);
            copy (to.plate.roomSize, from.plate.roomSize);
            copy (to.plate.preDelay, from.plate.preDelay);
            copy (to.plate.realStereo, from.plate.realStereo);
            copy (to.plate.eqLeft.lowShelfGain, from.plate.eqLeft.lowShelfGain);
            copy (to.plate.eqLeft.highShelfGain, from.plate.eqLeft.highShelfGain);
            copy (to.plate.eqRight.lowShelfGain, from.plate.eqRight.lowShelfGain);
            copy (to.plate.eqRight.highShelfGain, from.plate.eqRight.highShelfGain);
        }

        lumbra::ReferenceReverbEngine engine;
    };

    //==============================================================================
    const juce::AudioBuffer<float>& noise()
    {
        static const juce::AudioBuffer<float> buffer = []
        {
            juce::AudioBuffer<float> b (2, numNoiseFrames);
            juce::Random random (1);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < numNoiseFrames; ++i)
                    b.setSample (channel, i, (random.nextFloat() * 2.0f - 1.0f) * 0.5f);

            return b;
        }();

        return buffer;
    }

    /** Whether the first two channels of the output differ anywhere from
        the stretch of noise that went in. */
    bool differsFromNoise (const juce::AudioBuffer<float>& output, int position, int blockSize)
    {
        const auto& input = noise();

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                if (output.getSample (channel, i) != input.getSample (channel, position + i))
                    return true;

        return false;
    }

    /** One block per iteration: the next stretch of noise, processed. */
    void processBlocks (benchmark::State& state, BlockProcessor& processor, int blockSize)
    {
        const auto& input = noise();
        juce::AudioBuffer<float> block (processor.getNumChannels(), blockSize);
        block.clear();
        const juce::AudioBuffer<float>* output = &block;
        int position = 0, lastPosition = 0;

        const auto newCallsBefore = operatorNewCalls.load (std::memory_order_relaxed);

        for (auto _ : state)
        {
            block.copyFrom (0, 0, input, 0, position, blockSize);
            block.copyFrom (1, 0, input, 1, position, blockSize);
            output = &processor.process (block);
            lastPosition = position;
            position = (position + blockSize) % numNoiseFrames;

            benchmark::DoNotOptimize (output->getReadPointer (0));
            benchmark::ClobberMemory();
        }

        const auto newCalls = operatorNewCalls.load (std::memory_order_relaxed) - newCallsBefore;
        state.counters["frames"] = blockSize;
        state.counters["new_per_block"] = benchmark::Counter ((double) newCalls, benchmark::Counter::kAvgIterations);

        if (const auto problem = processor.getProblem(); ! problem.empty())
            state.SkipWithError (problem.c_str());
        else if (! differsFromNoise (*output, lastPosition, blockSize))
            state.SkipWithError ("the output equals the input: the block was not processed");
    }

    //==============================================================================
    struct Contestant
    {
        std::string name;       // in the benchmark names
        std::string label;      // in the table
        std::map<int, std::unique_ptr<BlockProcessor>> perBlockSize;
    };

    std::unique_ptr<juce::AudioPluginInstance> loadPlugin (juce::AudioPluginFormat& format, const juce::String& path,
                                                           int blockSize, juce::String& error)
    {
        juce::OwnedArray<juce::PluginDescription> descriptions;
        format.findAllTypesForFile (descriptions, path);

        if (descriptions.isEmpty())
        {
            error = "no plug-in found in " + path;
            return nullptr;
        }

        return format.createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);
    }

    /** An object made in this program for each block size. */
    template <typename MakeProcessor>
    void addInProcess (Contestant& contestant, MakeProcessor&& make)
    {
        for (int blockSize : blockSizes)
            contestant.perBlockSize[blockSize] = make (blockSize);
    }

    /** A hosted plug-in for each block size; prints why not when it cannot be loaded. */
    void addHosted (Contestant& contestant, juce::AudioPluginFormat& format, const juce::String& path)
    {
        for (int blockSize : blockSizes)
        {
            juce::String error;
            auto instance = loadPlugin (format, path, blockSize, error);

            if (instance == nullptr)
            {
                std::printf ("note: %s cannot be loaded from %s (%s); its cases are skipped\n",
                             contestant.label.c_str(), path.toRawUTF8(), error.toRawUTF8());
                contestant.perBlockSize.clear();
                return;
            }

            auto hosted = std::make_unique<HostedPlugin> (std::move (instance), blockSize);

            if (blockSize == blockSizes[0])
                std::printf ("%s: %s, %s\n", contestant.label.c_str(), path.toRawUTF8(), hosted->describe().toRawUTF8());

            contestant.perBlockSize[blockSize] = std::move (hosted);
        }
    }

    juce::String vst3BundlePath()
    {
        // <name>.vst3/Contents/<architecture>-linux/<name>.so
        return juce::File (LUMBRA_VST3_MODULE_PATH).getParentDirectory().getParentDirectory().getParentDirectory().getFullPathName();
    }

    /** lumbra-vst3's processor called directly for each block size, all
        from the one opened module; prints why not when it cannot be set up. */
    void addLeanVst3Host (Contestant& contestant)
    {
        const auto library = std::make_shared<const lumbra::hosting::Vst3ModuleLibrary> (juce::File (LUMBRA_VST3_MODULE_PATH));
        Steinberg::TUID classId {};
        juce::String error = library->getError();

        if (error.isEmpty() && ! library->findAudioEffectClass (classId))
            error = "the module has no audio effect class";

        for (int blockSize : blockSizes)
        {
            if (error.isNotEmpty())
                break;

            auto host = std::make_unique<LeanVst3Host> (library, classId, blockSize);
            error = host->getSetUpError();
            contestant.perBlockSize[blockSize] = std::move (host);
        }

        if (error.isNotEmpty())
        {
            std::printf ("note: %s cannot be set up (%s); its cases are skipped\n", contestant.label.c_str(), error.toRawUTF8());
            contestant.perBlockSize.clear();
        }
    }

    void printPeerMissing()
    {
        std::printf ("note: Dragonfly Plate is not installed (Debian package dragonfly-reverb-vst; "
                     "bash tools/install-packages.sh dragonfly-reverb-vst); its cases are skipped\n");
    }

    juce::String peerModulePath()
    {
        for (const char* path : peerModulePaths)
            if (juce::File (path).existsAsFile())
                return path;

        return {};
    }

    const std::string ours = "lumbra_vst3", baseline = "juce_Reverb", peer = "dragonfly_plate_vst2";

    std::vector<Contestant> makeContestants (juce::AudioPluginFormat& vst3, juce::AudioPluginFormat& vst2)
    {
        std::vector<Contestant> contestants;

        contestants.push_back ({ ours, "lumbra-vst3 (VST3, hosted)", {} });
        addHosted (contestants.back(), vst3, vst3BundlePath());

        contestants.push_back ({ "lumbra_vst3_process", "lumbra-vst3, process() called directly", {} });
        addLeanVst3Host (contestants.back());

        contestants.push_back ({ "YimCore", "YimCore::processBlock (direct)", {} });
        addInProcess (contestants.back(), [] (int blockSize) { return std::make_unique<DirectProcessor> (blockSize); });

        contestants.push_back ({ baseline, "juce::Reverb", {} });
        addInProcess (contestants.back(), [] (int) { return std::make_unique<JuceReverb>(); });

        contestants.push_back ({ "ReferenceReverbEngine", "ReferenceReverbEngine (scalar)", {} });
        addInProcess (contestants.back(), [] (int) { return std::make_unique<ReferenceEngine>(); });

        contestants.push_back ({ peer, "Dragonfly Plate (VST2, hosted)", {} });
        const auto peerPath = peerModulePath();

        if (peerPath.isEmpty())
            printPeerMissing();
        else
            addHosted (contestants.back(), vst2, peerPath);

        return contestants;
    }

    void registerAll (std::vector<Contestant>& contestants)
    {
        for (auto& contestant : contestants)
            for (auto& [blockSize, processor] : contestant.perBlockSize)
                benchmark::RegisterBenchmark ((contestant.name + "/" + std::to_string (blockSize)).c_str(),
                                              [&processor = *processor, blockSize = blockSize] (benchmark::State& state)
                                              {
                                                  processBlocks (state, processor, blockSize);
                                              });
    }

    //==============================================================================
    /** Shows the aggregates of repeated cases (or the single runs), then a
        table of the best repetition of each case: ns per frame, the ratios
        to juce::Reverb and to Dragonfly Plate at the same block size, the
        instances that fit in real time on one core, and operator new calls
        per block (at most, over the repetitions). */
    class SummaryReporter  : public benchmark::ConsoleReporter
    {
    public:
        explicit SummaryReporter (const std::vector<Contestant>& c)
            : ConsoleReporter (isatty (fileno (stdout)) ? OO_ColorTabular : OO_Tabular),
              contestants (c)
        {
        }

        void ReportRuns (const std::vector<Run>& runs) override
        {
            std::vector<Run> shown;

            for (const auto& run : runs)
            {
                if (run.run_type == Run::RT_Iteration)
                    note (run);

                if (run.run_type != Run::RT_Iteration || run.repetitions <= 1)
                    shown.push_back (run);
            }

            ConsoleReporter::ReportRuns (shown);
        }

        void printSummary() const
        {
            std::printf ("\n%.0f Hz, stereo noise, best repetition of each case\n", sampleRate);
            std::printf ("%-40s %6s %10s %15s %17s %16s %14s\n", "case", "block", "ns/frame", "x juce::Reverb",
                         "x Dragonfly Plate", "instances/core", "new/block");

            for (int blockSize : blockSizes)
                for (const auto& contestant : contestants)
                    printRow (contestant, blockSize);
        }

    private:
        struct Best
        {
            double nsPerFrame = 0.0, newPerBlock = 0.0;
        };

        void note (const Run& run)
        {
            const auto frames = run.counters.find ("frames");

            if (run.error_occurred || run.iterations <= 0 || frames == run.counters.end())
                return;

            const double ns = run.GetAdjustedRealTime() * nanosecondsPer (run.time_unit) / frames->second.value;
            const double newPerBlock = run.counters.at ("new_per_block").value;
            auto [entry, isNew] = best.try_emplace (run.benchmark_name(), Best { ns, newPerBlock });

            if (! isNew)
            {
                entry->second.nsPerFrame = std::min (entry->second.nsPerFrame, ns);
                entry->second.newPerBlock = std::max (entry->second.newPerBlock, newPerBlock);
            }
        }

        static double nanosecondsPer (benchmark::TimeUnit unit)
        {
            switch (unit)
            {
                case benchmark::kSecond:      return 1.0e9;
                case benchmark::kMillisecond: return 1.0e6;
                case benchmark::kMicrosecond: return 1.0e3;
                case benchmark::kNanosecond:  break;
            }

            return 1.0;
        }

        const Best* find (const std::string& name, int blockSize) const
        {
            const auto entry = best.find (name + "/" + std::to_string (blockSize));
            return entry != best.end() ? &entry->second : nullptr;
        }

        static std::string ratio (const Best& row, const Best* reference)
        {
            if (reference == nullptr)
                return "-";

            char text[32];
            std::snprintf (text, sizeof (text), "%.2f", row.nsPerFrame / reference->nsPerFrame);
            return text;
        }

        void printRow (const Contestant& contestant, int blockSize) const
        {
            const auto* row = find (contestant.name, blockSize);

            if (row == nullptr)
                return;

            const double instances = std::floor (1.0e9 / (row->nsPerFrame * sampleRate));

            std::printf ("%-40s %6d %10.2f %15s %17s %16.0f %14.2f\n", contestant.label.c_str(), blockSize,
                         row->nsPerFrame, ratio (*row, find (baseline, blockSize)).c_str(),
                         ratio (*row, find (peer, blockSize)).c_str(), instances, row->newPerBlock);
        }

        const std::vector<Contestant>& contestants;
        std::map<std::string, Best> best;
    };

    /** Ten interleaved repetitions unless the command line says otherwise
        (later flags win). */
    std::vector<char*> withDefaultFlags (int argc, char** argv)
    {
        static char repetitions[] = "--benchmark_repetitions=10";
        static char interleaving[] = "--benchmark_enable_random_interleaving=true";

        std::vector<char*> arguments { argv[0], repetitions, interleaving };
        arguments.insert (arguments.end(), argv + 1, argv + argc);
        arguments.push_back (nullptr);
        return arguments;
    }
} // namespace

int main (int argc, char** argv)
{
    auto arguments = withDefaultFlags (argc, argv);
    int numArguments = (int) arguments.size() - 1;
    benchmark::Initialize (&numArguments, arguments.data());

    if (benchmark::ReportUnrecognizedArguments (numArguments, arguments.data()))
        return 1;

    const juce::ScopedJuceInitialiser_GUI juce;

    int result = 0;

    {
        juce::VST3PluginFormat vst3;
        juce::VSTPluginFormat vst2;
        auto contestants = makeContestants (vst3, vst2);

        if (contestants.front().perBlockSize.empty())
            result = 1;     // without the plug-in itself the run says nothing

        registerAll (contestants);

        SummaryReporter reporter (contestants);
        benchmark::RunSpecifiedBenchmarks (&reporter);
        reporter.printSummary();

        if (peerModulePath().isEmpty())
            printPeerMissing();
    }

    benchmark::Shutdown();
    return result;
}
