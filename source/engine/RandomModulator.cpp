#include "RandomModulator.h"

namespace lumbra
{

RandomModulator::RandomModulator (float rate, int seed) noexcept
    : sampleRate (rate),
      state (static_cast<std::int32_t> (static_cast<std::uint32_t> (seed) * 16807u)),
      triangleSmoothing (1.2348e8f / rate),
      triangleGain (1.0f / (triangleSmoothing + 1.0f)),
      periodRange (1.1025e9f / rate),
      periodMinimum (4.41e7f / rate),
      noiseSmoothing (4.41e5f / rate)
{
    // tickTriangle() starts at phase 0 and so draws a fresh upward ramp on
    // its first call: this step is never used, but it is part of the state.
    step = 1.0f / static_cast<float> (rampLengthFor (currentRandom()));
}

} // namespace lumbra
