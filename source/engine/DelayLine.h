#pragma once

#include "DelayTime.h"

#include <vector>

namespace lumbra
{

/** A circular delay line with two ways of reading it.

    processPlain() is a plain integer delay (the pre-delay).  processComb()
    is a feedback comb: a fractional read through a first-order all-pass
    interpolator, and a one-pole low-pass that damps only what is fed back.
*/
class DelayLine
{
public:
    DelayLine() = default;

    /** Sizes the line for maxDelayMs at sampleRate and clears it.
        dampingAmount is 1 for comb lines and 0 for the pre-delay. */
    DelayLine (float maxDelayMs, float sampleRate, float dampingAmount);

    /** Returns the sample written D calls ago, D = floor((length - 2) * amount + 1),
        and stores the input. */
    float processPlain (float input, float amount) noexcept
    {
        const int delay = DelayTime::forAmount (length, amount).whole;

        reader.readIndex = wrapBack (writeIndex, delay, length);
        const float output = buffer[(size_t) reader.readIndex];

        buffer[(size_t) writeIndex] = input;
        writeIndex = advance (writeIndex, length);
        return output;
    }

    /** One step of the damped feedback comb.  Returns the interpolated read;
        the damping acts only on the value that is written back. */
    float processComb (float input, float amount, float feedback, float damping) noexcept
    {
        const float output = reader.next (buffer.data(), length, writeIndex, amount);

        const float g = damping * dampingScale * dampingAmount;
        dampingState = g * dampingState + (1.0f - g) * output;

        buffer[(size_t) writeIndex] = dampingState * feedback + input;
        writeIndex = advance (writeIndex, length);
        return output;
    }

    int getLength() const noexcept { return length; }
    int getWriteIndex() const noexcept { return writeIndex; }
    const InterpolatedRead& getReader() const noexcept { return reader; }
    float getDampingState() const noexcept { return dampingState; }

    float dampingScale = 1.0f;
    float dampingAmount = 0.0f;

private:
    std::vector<float> buffer;
    InterpolatedRead reader;   // read indexes and interpolator state
    int writeIndex = 0;
    int length = 0;
    float dampingState = 0.0f;
};

} // namespace lumbra
