/*
 * Sizes a delay line from a delay in milliseconds and zeroes its buffer.
 */
#include "DelayLine.h"

#include "PrimeLength.h"

#include <algorithm>

namespace lumbra
{

// Damping scale is 1 at or below 44.1 kHz and shrinks above it, for example 0.5 at 88.2 kHz.
DelayLine::DelayLine (float maxDelayMs, float sampleRate, float amountOfDamping)
    : dampingScale (std::min (1.0f, 44100.0f / sampleRate)),
      dampingAmount (amountOfDamping),
      length (lengthForMilliseconds (maxDelayMs, sampleRate))
{
    buffer.assign ((size_t) length, 0.0f);
}

} // namespace lumbra
