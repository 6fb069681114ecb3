#pragma once

#include "DelayTime.h"
#include "RandomModulator.h"

#include <vector>

namespace lumbra
{

/** A circular all-pass section, used in three forms.

    processSeries()       Schroeder all-pass over the whole buffer length.
    processInterpolated() Schroeder all-pass at a fractional, modulated delay.
    processInverse()      the same structure with the input subtracted: it is
                          not magnitude-flat, but swings between
                          (1 + g) / (1 - g) and (1 - g) / (1 + g).
    The interpolated forms read exactly as DelayLine::processComb does; the
    inverse and interpolated forms use g = coefficient * gain.
*/
class AllpassDelay
{
public:
    AllpassDelay() = default;

    /** Sizes the section for delayMs at sampleRate and clears it. */
    AllpassDelay (float delayMs, float sampleRate);

    float processSeries (float input) noexcept
    {
        // The series form has a single running index: read, then overwrite.
        int& index = reader.readIndex;
        const float y = buffer[(size_t) index];
        const float v = coefficient * y + input;
        buffer[(size_t) index] = v;

        index = advance (index, length);
        return y - coefficient * v;
    }

    float processInverse (float input, float amount, float gain) noexcept
    {
        const float y = reader.next (buffer.data(), length, writeIndex, amount);
        const float g = coefficient * gain;
        const float v = g * y - input;

        write (v);
        return y + g * v;
    }

    float processInterpolated (float input, float amount, float gain) noexcept
    {
        const float y = reader.next (buffer.data(), length, writeIndex, amount);
        const float g = coefficient * gain;
        const float v = input + g * y;

        write (v);
        return y - g * v;
    }

    /** processInverse() for n samples, with the amount the modulator gives
        each sample.  output must not overlap input. */
    [[gnu::always_inline]] void processInverseBlock (const float* input, RandomModulator& modulator, float gain,
                                                     float* output, int n) noexcept
    {
        const float g = coefficient * gain;
        runInterpolated (n, [&] (int) { return modulator.tickTriangle() * 0.005f + 0.995f; },
                         [&] (int i, float y)
                         {
                             const float v = g * y - input[i];
                             output[i] = y + g * v;
                             return v;
                         });
    }

    /** processInterpolated() for n samples at one amount, so at one delay:
        the read and its partner move on with the write index. */
    [[gnu::always_inline]] void processInterpolatedBlock (const float* input, float amount, float gain,
                                                          float* output, int n) noexcept
    {
        const float g = coefficient * gain;
        const DelayTime delay = DelayTime::forAmount (length, amount);
        const float eta = 1.0f - delay.fraction;
        float* const data = buffer.data();
        int write = writeIndex;
        int read = reader.readIndex, previous = reader.previousReadIndex;
        float state = reader.interpolationState;

        for (int i = 0; i < n; ++i)
        {
            read = wrapBack (write, delay.whole, length);
            previous = previousSlot (read, length);

            const float y = data[read] * eta + data[previous] - eta * state;
            state = y;

            const float v = input[i] + g * y;
            output[i] = y - g * v;
            data[write] = v;
            write = advance (write, length);
        }

        writeIndex = write;
        reader.readIndex = read;
        reader.previousReadIndex = previous;
        reader.interpolationState = state;
    }

    /** The buffer and the series form's running index, for a block loop
        that keeps them in registers. */
    float* data() noexcept { return buffer.data(); }
    int& seriesIndex() noexcept { return reader.readIndex; }

    int getLength() const noexcept { return length; }
    int getWriteIndex() const noexcept { return writeIndex; }
    const InterpolatedRead& getReader() const noexcept { return reader; }

    float delayMs = 0.0f;
    float coefficient = 0.68f;

private:
    /** n steps of an interpolated form: each reads as InterpolatedRead::next()
        at amountFor (i), and writes what step (i, y) returns. */
    template <typename Amount, typename Step>
    [[gnu::always_inline]] void runInterpolated (int n, Amount amountFor, Step step) noexcept
    {
        float* const data = buffer.data();
        int write = writeIndex;
        int read = reader.readIndex, previous = reader.previousReadIndex;
        float state = reader.interpolationState;

        for (int i = 0; i < n; ++i)
        {
            const DelayTime delay = DelayTime::forAmount (length, amountFor (i));
            const float eta = 1.0f - delay.fraction;
            read = wrapBack (write, delay.whole, length);
            previous = previousSlot (read, length);

            const float y = data[read] * eta + data[previous] - eta * state;
            state = y;

            data[write] = step (i, y);
            write = advance (write, length);
        }

        writeIndex = write;
        reader.readIndex = read;
        reader.previousReadIndex = previous;
        reader.interpolationState = state;
    }

    void write (float value) noexcept
    {
        buffer[(size_t) writeIndex] = value;
        writeIndex = advance (writeIndex, length);
    }

    std::vector<float> buffer;
    int length = 0;
    int writeIndex = 0;
    InterpolatedRead reader;   // read indexes and interpolator state
};

} // namespace lumbra
