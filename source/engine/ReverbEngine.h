#pragma once

#include "FastPlateNetwork.h"
#include "ParameterSmoother.h"
#include "PlateNetwork.h"
#include "RandomModulator.h"
#include "ValueGuards.h"

#include <atomic>
#include <cmath>

namespace lumbra
{

/** The whole plate reverb, one stereo sample pair per call, in place.

    Two builds of it exist.  `ReverbEngine`, which the plug-in runs, has the
    comb lines and their modulators in lanes and processes blocks stage by
    stage in chunks of up to 64 pairs (FastPlateNetwork); it reads the
    parameter fields once per chunk, so a change made while a block runs
    takes effect at the next chunk, as if it had landed a moment later.
    `ReferenceReverbEngine` spells every line out as its own object
    (PlateNetwork), runs one pair at a time and is the oracle the fast one
    is tested against.  Both give the same output bit for bit.

    Threads.  initialize() and process() run on the audio thread only.  The
    parameter fields (dryLevel, wetLevel, stereoWidth, power and the plate's
    and equalisers' fields) are written by other threads at any time, and the
    level meter reads and lowers outputPeaks and writes meterLevels from the
    message thread.  All of these are relaxed atomics that live as long as the
    engine: initialize() rebuilds only the buffers and states behind them and
    resets the fields in place, so no other thread can ever touch memory that
    a rebuild has freed.  Each is one aligned 32-bit value, so a relaxed load
    or store is the same single move an unsynchronised float access would be.

    Values that are not numbers.  An input sample that is NaN or infinite
    is taken as 0: it is replaced by 0 in its location before anything else
    happens, so the output of that sample, dry and wet, is the output a 0
    would have given, and everything after it goes on exactly as after a 0:
    such a sample never reaches the output while the engine processes.
    With power off the engine is a bypass and leaves every sample
    untouched, a non-finite one included.

    The fields are read so that no value, however wild, leaves the engine
    in a state it cannot recover from once the field is set back:
    - dryLevel feeds the dry smoother, which remembers it: the smoother
      follows it as given, slightly negative or far above 1 alike, except
      that a NaN or an infinity counts as 0 and a magnitude beyond
      largestDryLevel as that limit, where the smoother's arithmetic would
      overflow and keep an infinity for good;
    - the plate's roomSize is held to [0, 1] and each equaliser gain
      control to [0, 1] (a NaN as 0), where the comb and shelving filters
      stay stable (PlateControls, YimEq);
    - the plate's preDelay reaches only the delay line, which holds any
      read inside its buffer (DelayTime);
    - wetLevel and stereoWidth scale the output of the sample alone and are
      used as given: a value that is not a number spoils only the samples
      for which it stands.
    Inside those ranges, which hold everything the processor's mapping gives
    for parameter values in their range, every field is used bit for bit.

    Sample rates.  Anything that is not a positive number builds at 44100 Hz.
    Positive rates are held to [minimumSampleRate, maximumSampleRate]: below
    about 175 Hz the shortest sections would be shorter than two samples, and
    far above the top rate the modulators' ramp lengths reach zero.  Inside
    the range the rate is used as given.
*/
template <typename Network>
class BasicReverbEngine
{
public:
    static constexpr float defaultSampleRate = 44100.0f;
    static constexpr float minimumSampleRate = 1000.0f;
    static constexpr float maximumSampleRate = 1536000.0f;

    /** The largest dry gain magnitude the smoother follows.  Its factor k
        is at most about 10449 (at the top rate), so k * value + target
        stays near 1e34, far from overflowing; every gain a mapping of
        parameter values can give (8421 for a value of 2) is far below. */
    static constexpr float largestDryLevel = 1.0e30f;

    /** Builds nothing: call initialize() before process(). */
    BasicReverbEngine() = default;

    /** Builds (or rebuilds) everything for a sample rate and restores every
        default.  Allocates; an allocation failure propagates and leaves the
        running plate as it was. */
    void initialize (float sampleRate)
    {
        const float rate = effectiveSampleRate (sampleRate);

        plate.build (std::trunc (rate));   // may throw before anything is replaced

        drySmoother = ParameterSmoother (rate);
        dither = RandomModulator (rate, 1);

        for (int channel = 0; channel < 2; ++channel)
        {
            outputPeaks[channel].store (0.0f, std::memory_order_relaxed);
            meterLevels[channel].store (0.0f, std::memory_order_relaxed);
        }

        dryLevel.store (1.0f, std::memory_order_relaxed);
        wetLevel.store (0.5f, std::memory_order_relaxed);
        stereoWidth.store (1.0f, std::memory_order_relaxed);
        power.store (1.0f, std::memory_order_relaxed);

        builtRate = rate;
        initialized = true;
    }

    /** Processes one sample pair in place.  left and right may designate the
        same sample (one-channel layouts). */
    [[gnu::always_inline]] void process (float* left, float* right) noexcept
    {
        if (! initialized)
            return;

        if (! (power.load (std::memory_order_relaxed) > 0.0f))
        {
            // Bypassed: the samples and the network stay as they are.  The
            // peaks see a silent wet output, which only lifts a value the
            // meter may have left below zero.
            raisePeak (outputPeaks[0], 0.0f);
            raisePeak (outputPeaks[1], 0.0f);
            return;
        }

        // A sample that is not a finite number is replaced by 0 before the
        // dither, so the network, the equalisers and the pre-delay lines
        // never hold one and this sample comes out as silence would.  With
        // one shared location the right read sees the cleaned left sample.
        const float u = dither.nextRandom() * 1e-9f;
        *left = finiteOrZero (*left) + u;
        *right = finiteOrZero (*right) + u;
        const float inL = *left;
        const float inR = *right;

        float sumL, sumR;
        plate.process (inL, inR, sumL, sumR);

        *left = sumL;
        *right = sumR;

        const float dry = drySmoother.tick (currentDryTarget());
        const float width = stereoWidth.load (std::memory_order_relaxed);
        const float wet = wetLevel.load (std::memory_order_relaxed);
        const float wa = (width * 0.5f + 0.5f) * wet;
        const float wb = (1.0f - width) * 0.5f * wet;

        // Read back through the locations: with one shared location the
        // right wet value has replaced the left one before the width matrix.
        const float wl = *left;
        const float wr = *right;
        const float outL = wr * wb + wl * wa;
        const float outR = wb * wl + wa * wr;

        raisePeak (outputPeaks[0], outL);
        raisePeak (outputPeaks[1], outR);

        *left = inL * dry + outL;
        *right = inR * dry + outR;
    }

    /** Processes a block of two channels in place, one sample after the
        other: in the reference a parameter change takes effect from the
        next sample, in ReverbEngine from the next chunk (see above). */
    void processBlock (float* left, float* right, int numSamples) noexcept
    {
        for (int n = 0; n < numSamples; ++n)
            process (left + n, right + n);
    }

    /** Processes a block of one channel in place (both engine inputs are the
        same sample location). */
    void processBlock (float* mono, int numSamples) noexcept
    {
        for (int n = 0; n < numSamples; ++n)
            process (mono + n, mono + n);
    }

    /** True once initialize() has built the engine. */
    bool isInitialized() const noexcept { return initialized; }

    /** The rate the engine was last built with, after the rules above. */
    float getSampleRate() const noexcept { return builtRate; }

    /** Bytes the engine holds: the object and its delay memory. */
    size_t getMemoryBytes() const noexcept
    {
        return sizeof (*this) + plate.getMemorySamples() * sizeof (float);
    }

    /** The rate initialize() builds for when asked for sampleRate. */
    static float effectiveSampleRate (float sampleRate) noexcept
    {
        if (! (sampleRate > 0.0f))
            return defaultSampleRate;   // zero, negative or not a number

        if (sampleRate < minimumSampleRate)
            return minimumSampleRate;

        if (sampleRate > maximumSampleRate)
            return maximumSampleRate;   // also +infinity

        return sampleRate;
    }

    Network plate;
    ParameterSmoother drySmoother;
    RandomModulator dither;
    std::atomic<float> dryLevel { 1.0f };
    std::atomic<float> wetLevel { 0.5f };
    std::atomic<float> stereoWidth { 1.0f };
    std::atomic<float> power { 1.0f };
    std::atomic<float> outputPeaks[2] { { 0.0f }, { 0.0f } };
    std::atomic<float> meterLevels[2] { { 0.0f }, { 0.0f } };

    /** dryLevel as the smoother follows it (see the class notes). */
    [[gnu::always_inline]] float currentDryTarget() const noexcept
    {
        const float target = finiteOrZero (dryLevel.load (std::memory_order_relaxed));
        return heldTo (target, -largestDryLevel, largestDryLevel);
    }

private:
    static void raisePeak (std::atomic<float>& peak, float value) noexcept
    {
        const float magnitude = std::fabs (value);

        if (magnitude >= peak.load (std::memory_order_relaxed))
            peak.store (magnitude, std::memory_order_relaxed);
    }

    bool initialized = false;
    float builtRate = 0.0f;
};

static_assert (std::atomic<float>::is_always_lock_free, "engine fields must be plain 32-bit stores");
static_assert (std::atomic<bool>::is_always_lock_free, "engine fields must be plain stores");

/** The lane-parallel block loop is built twice: for the x86-64 baseline
    (SSE2) and for AVX2.  The AVX2 loop runs where the processor has AVX2;
    tests and benchmarks may pick one explicitly.  Both give the same bits. */
enum class LaneInstructionSet { baseline, avx2 };

LaneInstructionSet getLaneInstructionSet() noexcept;
bool supportsLaneInstructionSet (LaneInstructionSet) noexcept;

/** Chooses the loop for every engine in the process; ignored when the
    processor cannot run it.  Not for use while audio is running. */
void setLaneInstructionSet (LaneInstructionSet) noexcept;

template <>
void BasicReverbEngine<FastPlateNetwork>::process (float* left, float* right) noexcept;

template <>
void BasicReverbEngine<FastPlateNetwork>::processBlock (float* left, float* right, int numSamples) noexcept;

template <>
void BasicReverbEngine<FastPlateNetwork>::processBlock (float* mono, int numSamples) noexcept;

/** The engine the plug-in runs. */
using ReverbEngine = BasicReverbEngine<FastPlateNetwork>;

/** The readable reference build, for tests and as documentation. */
using ReferenceReverbEngine = BasicReverbEngine<PlateNetwork>;

extern template class BasicReverbEngine<FastPlateNetwork>;
extern template class BasicReverbEngine<PlateNetwork>;

} // namespace lumbra
