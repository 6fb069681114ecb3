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

    /** processPlain() for n samples at one amount: output[i] is what the
        i-th call would have returned.  n must not exceed the length, and
        output must not overlap input. */
    void processPlainBlock (const float* input, float* output, int n, float amount) noexcept
    {
        const int delay = DelayTime::forAmount (length, amount).whole;
        float* const data = buffer.data();

        // The first `delay` outputs are still in the line; every later one
        // is an input of this block.
        const int fromLine = delay < n ? delay : n;
        copyFromLine (data, wrapBack (writeIndex, delay, length), output, fromLine);

        for (int i = fromLine; i < n; ++i)
            output[i] = input[i - delay];

        if (n <= 0)
            return;

        copyIntoLine (input, data, writeIndex, n);
        const int lastWrite = writeIndex + n - 1 < length ? writeIndex + n - 1 : writeIndex + n - 1 - length;
        reader.readIndex = wrapBack (lastWrite, delay, length);
        writeIndex = advance (lastWrite, length);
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
    /** count samples of the line from index `from` on, wrapping at its end
        (count at most the length). */
    void copyFromLine (const float* data, int from, float* output, int count) const noexcept
    {
        const int beforeEnd = length - from < count ? length - from : count;

        for (int i = 0; i < beforeEnd; ++i)
            output[i] = data[from + i];

        for (int i = beforeEnd; i < count; ++i)
            output[i] = data[i - beforeEnd];
    }

    /** The reverse: count samples into the line from index `to` on. */
    void copyIntoLine (const float* input, float* data, int to, int count) const noexcept
    {
        const int beforeEnd = length - to < count ? length - to : count;

        for (int i = 0; i < beforeEnd; ++i)
            data[to + i] = input[i];

        for (int i = beforeEnd; i < count; ++i)
            data[i - beforeEnd] = input[i];
    }

    std::vector<float> buffer;
    InterpolatedRead reader;   // read indexes and interpolator state
    int writeIndex = 0;
    int length = 0;
    float dampingState = 0.0f;
};

} // namespace lumbra
