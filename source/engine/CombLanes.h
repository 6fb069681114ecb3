#pragma once

#include "DelayLine.h"
#include "Lanes.h"

#include <array>
#include <vector>

namespace lumbra
{

/** The eight damped, modulated comb lines of the plate as lanes: lanes 0..3
    are the left lines 0..3, lanes 4..7 the right ones.  Each lane computes
    exactly what DelayLine::processComb computes for its line; the eight
    buffers share one block of memory so that a lane's slot is one offset
    plus its index.
*/
class CombLanes
{
public:
    CombLanes() = default;

    /** Takes over the lengths and damping scale of eight freshly built
        comb lines (left 0..3, then right 0..3). */
    explicit CombLanes (const std::array<const DelayLine*, lanes::count>& lines);

    [[gnu::always_inline]] lanes::Float process (lanes::Float input, lanes::Float amount, float feedback, lanes::Float damping) noexcept
    {
        const lanes::Float y = readInterpolated (amount);

        // Comb lines damp with an amount of 1, which multiplies exactly.
        const lanes::Float g = damping * dampingScale;
        dampingState = g * dampingState + (1.0f - g) * y;

        for (int lane = 0; lane < lanes::count; ++lane)
            memory[(size_t) (offset[lane] + writeIndex[lane])] = dampingState[lane] * feedback + input[lane];

        writeIndex = writeIndex + 1;
        writeIndex = writeIndex & (writeIndex < length);   // wraps to 0 at the length
        return y;
    }

    size_t getMemorySamples() const noexcept { return memory.size(); }

    /** The state of one lane as a DelayLine would report it. */
    int getWriteIndex (int lane) const noexcept { return writeIndex[lane]; }
    int getReadIndex (int lane) const noexcept { return readIndex[lane]; }
    float getDampingState (int lane) const noexcept { return dampingState[lane]; }

private:
    /** DelayTime::forAmount and InterpolatedRead::next, lane by lane.  The
        delay is held to [1, length], where truncation equals floor. */
    [[gnu::always_inline]] lanes::Float readInterpolated (lanes::Float amount) noexcept
    {
        lanes::Float delay = lengthMinusTwo * amount + 1.0f;
        delay = lanes::select (delay >= 1.0f, delay, lanes::splat (1.0f));
        delay = lanes::select (delay > longest, longest, delay);

        const lanes::Int whole = lanes::toInt (delay);
        const lanes::Float eta = 1.0f - (delay - lanes::toFloat (whole));

        lanes::Int read = writeIndex - whole;
        read = lanes::addWhere (read < 0, read, length);
        const lanes::Int previous = lanes::addWhere (read <= 0, read - 1, length);
        readIndex = read;

        lanes::Float atRead, atPrevious;

        for (int lane = 0; lane < lanes::count; ++lane)
        {
            atRead[lane] = memory[(size_t) (offset[lane] + read[lane])];
            atPrevious[lane] = memory[(size_t) (offset[lane] + previous[lane])];
        }

        const lanes::Float y = atRead * eta + atPrevious - eta * interpolationState;
        interpolationState = y;
        return y;
    }

    std::vector<float> memory;
    lanes::Int offset {}, length {}, writeIndex {}, readIndex {};
    lanes::Float lengthMinusTwo {}, longest {};
    lanes::Float interpolationState {}, dampingState {};
    lanes::Float dampingScale {};
};

} // namespace lumbra
