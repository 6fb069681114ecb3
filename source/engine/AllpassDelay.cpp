/*
 * Sizes an all-pass section from a delay in milliseconds and starts it with a zeroed buffer.
 */
#include "AllpassDelay.h"

#include "PrimeLength.h"

namespace lumbra
{

AllpassDelay::AllpassDelay (float delayInMs, float sampleRate)
    : delayMs (delayInMs),
      length (lengthForMilliseconds (delayInMs, sampleRate))
{
    buffer.assign ((size_t) length, 0.0f);
}

} // namespace lumbra
