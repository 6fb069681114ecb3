#pragma once

#include "ParameterSmoother.h"
#include "PlateNetwork.h"
#include "RandomModulator.h"

#include <atomic>
#include <cmath>

namespace lumbra
{

/** The whole plate reverb, one stereo sample pair per call, in place.

    Threads.  initialize() and process() run on the audio thread only.  The
    parameter fields (dryLevel, wetLevel, stereoWidth, power and the plate's
    and equalisers' fields) are written by other threads at any time, and the
    level meter reads and lowers outputPeaks and writes meterLevels from the
    message thread.  All of these are relaxed atomics that live as long as the
    engine: initialize() rebuilds only the buffers and states behind them and
    resets the fields in place, so no other thread can ever touch memory that
    a rebuild has freed.  Each is one aligned 32-bit value, so a relaxed load
    or store is the same single move an unsynchronised float access would be.

    Sample rates.  Anything that is not a positive number builds at 44100 Hz.
    Positive rates are held to [minimumSampleRate, maximumSampleRate]: below
    about 175 Hz the shortest sections would be shorter than two samples, and
    far above the top rate the modulators' ramp lengths reach zero.  Inside
    the range the rate is used as given.
*/
class ReverbEngine
{
public:
    static constexpr float defaultSampleRate = 44100.0f;
    static constexpr float minimumSampleRate = 1000.0f;
    static constexpr float maximumSampleRate = 1536000.0f;

    /** Builds nothing: call initialize() before process(). */
    ReverbEngine() = default;

    /** Builds (or rebuilds) everything for a sample rate and restores every
        default.  Allocates; an allocation failure propagates and leaves the
        running plate as it was. */
    void initialize (float sampleRate);

    /** Processes one sample pair in place.  left and right may designate the
        same sample (one-channel layouts). */
    void process (float* left, float* right) noexcept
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

        const float u = dither.nextRandom() * 1e-9f;
        *left += u;
        *right += u;
        const float inL = *left;
        const float inR = *right;

        float netL, netR, sumL, sumR;
        plate.formInput (inL, inR, netL, netR);
        plate.process (netL, netR, sumL, sumR);

        *left = sumL;
        *right = sumR;

        const float dry = drySmoother.tick (dryLevel.load (std::memory_order_relaxed));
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

    /** The rate the engine was last built with, after the rules above. */
    float getSampleRate() const noexcept { return builtRate; }

    /** Bytes of sample memory the current build holds. */
    size_t getMemoryBytes() const noexcept;

    /** The rate initialize() builds for when asked for sampleRate. */
    static float effectiveSampleRate (float sampleRate) noexcept;

    PlateNetwork plate;
    ParameterSmoother drySmoother;
    RandomModulator dither;
    std::atomic<float> dryLevel { 1.0f };
    std::atomic<float> wetLevel { 0.5f };
    std::atomic<float> stereoWidth { 1.0f };
    std::atomic<float> power { 1.0f };
    std::atomic<float> outputPeaks[2] { { 0.0f }, { 0.0f } };
    std::atomic<float> meterLevels[2] { { 0.0f }, { 0.0f } };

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

} // namespace lumbra
