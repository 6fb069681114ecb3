#pragma once

#include "DelayTime.h"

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

    /** The buffer and the series form's running index, for the paired
        sections of the fast plate that take them over. */
    float* data() noexcept { return buffer.data(); }
    int& seriesIndex() noexcept { return reader.readIndex; }

    int getLength() const noexcept { return length; }
    int getWriteIndex() const noexcept { return writeIndex; }
    const InterpolatedRead& getReader() const noexcept { return reader; }

    float delayMs = 0.0f;
    float coefficient = 0.68f;

private:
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
