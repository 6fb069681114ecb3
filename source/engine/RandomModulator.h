#pragma once

#include <cstdint>

namespace lumbra
{

/** A 32-bit multiplicative random generator and the two modulation shapes
    built on it.

    The generator multiplies its state by 16807 with plain 32-bit wrap-around
    (no reduction modulo 2^31 - 1), so a seed of 0 stays 0 for ever.  Each
    instance is driven through exactly one of nextRandom(), tickTriangle() or
    tickNoise(), once per sample.

    The smoothing and period constants are divided by the sample rate rather
    than scaled with it: at higher rates the modulation runs faster and is
    smoothed less.  That is how this plate sounds at every rate.
*/
class RandomModulator
{
public:
    RandomModulator() = default;
    RandomModulator (float sampleRate, int seed) noexcept;

    /** Advances the generator; returns u in [0, 1]. */
    float nextRandom() noexcept
    {
        state = static_cast<std::int32_t> (static_cast<std::uint32_t> (state) * 16807u);
        return currentRandom();
    }

    /** A triangle whose every ramp lasts a fresh random number of samples,
        through a one-pole low-pass of about h samples.  Ranges about 0..1. */
    float tickTriangle() noexcept
    {
        const float startPhase = phase;

        if (startPhase >= 1.0f)
            step = -1.0f / static_cast<float> (nextRampLength());

        if (startPhase <= 0.0f)
            step = 1.0f / static_cast<float> (nextRampLength());

        phase = phase + step;
        output = (output * triangleSmoothing + phase) * triangleGain;
        return output;
    }

    /** Uniform noise through a one-pole low-pass of k samples; stays in 0..1. */
    float tickNoise() noexcept
    {
        const float u = nextRandom();
        output = (u + output * noiseSmoothing) / (noiseSmoothing + 1.0f);
        return output;
    }

    float sampleRate = 0.0f;
    std::int32_t state = 0;
    float phase = 0.0f;
    float step = 0.0f;
    float output = 0.0f;
    float triangleSmoothing = 0.0f;   // h
    float triangleGain = 0.0f;        // 1 / (h + 1)
    float periodRange = 0.0f;
    float periodMinimum = 0.0f;
    float noiseSmoothing = 0.0f;      // k

private:
    /** u for the current state, without advancing: (state & 0x7FFFFFFF) * 2^-31. */
    float currentRandom() const noexcept
    {
        return static_cast<float> (state & 0x7FFFFFFF) * 0x1p-31f;
    }

    int rampLengthFor (float u) const noexcept
    {
        return static_cast<int> (u * periodRange + periodMinimum);
    }

    int nextRampLength() noexcept { return rampLengthFor (nextRandom()); }
};

} // namespace lumbra
