#pragma once

namespace lumbra
{

/** Raises a raw buffer length to the smallest prime at or above it.

    Every delay buffer of the plate is sized by this rule, so that no two
    lines share a common period.  Lengths 0 to 3 are returned unchanged.
    The divisor test runs against the single-precision square root, exactly
    as the sizes of the plate were originally derived.
*/
int primeLength (int rawLength) noexcept;

/** Buffer length in samples for a delay time in milliseconds:
    trunc(ms * rate / 1000), product then quotient in single precision,
    raised to a prime. */
int lengthForMilliseconds (float milliseconds, float sampleRate) noexcept;

} // namespace lumbra
