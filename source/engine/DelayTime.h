#pragma once

#include <cmath>

namespace lumbra
{

/** Where a modulated read lands in a circular buffer of `length` samples.

    The delay for an amount a is (length - 2) * a + 1 samples, so amounts
    0..1 span 1 to length - 1 samples.  The modulators overshoot the range a
    little, and a host may send any float as a parameter; the delay is
    therefore held to [1, length] before the integer part is taken.  Inside
    that range the value is untouched, so the result is bit-identical to the
    unguarded formula, and no read can ever leave the buffer (NaN lands on 1).
*/
struct DelayTime
{
    int whole;       // floor of the delay, 1..length
    float fraction;  // delay - whole, in [0, 1)

    static DelayTime forAmount (int length, float amount) noexcept
    {
        float delay = static_cast<float> (length - 2) * amount + 1.0f;

        if (! (delay >= 1.0f))
            delay = 1.0f;

        const float longest = static_cast<float> (length);

        if (delay > longest)
            delay = longest;

        // The delay is at least 1 here, so truncation is the floor; it
        // compiles to one conversion instead of a library call.
        const int whole = static_cast<int> (delay);
        return { whole, delay - static_cast<float> (whole) };
    }
};

/** Steps a circular index back by `delay` samples (1..length). */
inline int wrapBack (int index, int delay, int length) noexcept
{
    const int back = index - delay;
    return back < 0 ? back + length : back;
}

/** The slot one sample older than `index`; slot 0 pairs with length - 1. */
inline int previousSlot (int index, int length) noexcept
{
    return index <= 0 ? index - 1 + length : index - 1;
}

/** Advances a circular index by one sample. */
inline int advance (int index, int length) noexcept
{
    const int next = index + 1;
    return next >= length ? 0 : next;
}

/** A fractional read from a circular buffer through a first-order all-pass
    interpolator.  Its coefficient is eta = 1 - frac itself (not the usual
    (1 - frac) / (1 + frac)): that is part of this plate's colour.  With an
    integer delay eta is 1 and the read is
    buffer[read] + buffer[previous] - state. */
struct InterpolatedRead
{
    int readIndex = 0;
    int previousReadIndex = 0;
    float interpolationState = 0.0f;

    float next (const float* buffer, int length, int writeIndex, float amount) noexcept
    {
        const DelayTime delay = DelayTime::forAmount (length, amount);
        const float eta = 1.0f - delay.fraction;

        readIndex = wrapBack (writeIndex, delay.whole, length);
        previousReadIndex = previousSlot (readIndex, length);

        const float y = buffer[readIndex] * eta
                      + buffer[previousReadIndex]
                      - eta * interpolationState;
        interpolationState = y;
        return y;
    }
};

} // namespace lumbra
