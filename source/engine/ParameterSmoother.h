#pragma once

namespace lumbra
{

/** A one-pole smoother for a gain: about 6.8 ms (k = 300 samples) at
    44.1 kHz, scaled with the sample rate.  Starts from 0. */
class ParameterSmoother
{
public:
    ParameterSmoother() = default;

    explicit ParameterSmoother (float sampleRate) noexcept
        : factor (300.0f * sampleRate / 44100.0f),
          gain (1.0f / (factor + 1.0f))
    {
    }

    float tick (float target) noexcept
    {
        value = (factor * value + target) * gain;
        return value;
    }

    float value = 0.0f;
    float factor = 0.0f;   // k
    float gain = 1.0f;     // 1 / (k + 1)
};

} // namespace lumbra
