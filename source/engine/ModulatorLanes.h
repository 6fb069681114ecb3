#pragma once

#include "Lanes.h"
#include "RandomModulator.h"

#include <array>

namespace lumbra
{

/** Eight RandomModulators side by side, one lane each, each driven exactly
    as its scalar twin: the same 32-bit wrap-around generator, the same
    arithmetic in the same order, with masks where the scalar code branches.
*/
struct ModulatorLanes
{
    ModulatorLanes() = default;

    /** Takes over the complete state of eight freshly built modulators. */
    explicit ModulatorLanes (const std::array<const RandomModulator*, lanes::count>& sources) noexcept
    {
        for (int lane = 0; lane < lanes::count; ++lane)
        {
            const RandomModulator& m = *sources[(size_t) lane];
            state[lane] = static_cast<std::uint32_t> (m.state);
            phase[lane] = m.phase;
            step[lane] = m.step;
            output[lane] = m.output;
            triangleSmoothing[lane] = m.triangleSmoothing;
            triangleGain[lane] = m.triangleGain;
            periodRange[lane] = m.periodRange;
            periodMinimum[lane] = m.periodMinimum;
            noiseSmoothing[lane] = m.noiseSmoothing;
            noiseDivisor[lane] = m.noiseSmoothing + 1.0f;
        }
    }

    /** The lanes of RandomModulator::tickTriangle().  A new ramp length is
        drawn only in lanes whose phase has reached an end; the generator of
        every other lane stands still, exactly as in the scalar code.  Isa
        gives the comparisons their best form (see lanes::BaselineLanes). */
    template <typename Isa = lanes::BaselineLanes>
    [[gnu::always_inline]] lanes::Float tickTriangle() noexcept
    {
        const lanes::Int falling = Isa::atLeast (phase, 1.0f);
        const lanes::Int rising = Isa::atMost (phase, 0.0f);
        const lanes::Int turning = falling | rising;

        if (lanes::any (turning))   // one sample in hundreds
        {
            state = (lanes::Unsigned) lanes::select (turning, (lanes::Int) (state * 16807u), (lanes::Int) state);
            const lanes::Float length = lanes::toFloat (lanes::toInt (random() * periodRange + periodMinimum));
            const lanes::Float magnitude = 1.0f / length;   // -1 / P is exactly -(1 / P)
            step = lanes::select (falling, -magnitude, lanes::select (rising, magnitude, step));
        }

        phase = phase + step;
        output = (output * triangleSmoothing + phase) * triangleGain;
        return output;
    }

    /** The lanes of RandomModulator::tickNoise(): one division per lane. */
    [[gnu::always_inline]] lanes::Float tickNoise() noexcept
    {
        state = state * 16807u;
        output = (random() + output * noiseSmoothing) / noiseDivisor;
        return output;
    }

    lanes::Unsigned state {};
    lanes::Float phase {}, step {}, output {};
    lanes::Float triangleSmoothing {}, triangleGain {};
    lanes::Float periodRange {}, periodMinimum {};
    lanes::Float noiseSmoothing {}, noiseDivisor {};

private:
    /** u = (state AND 0x7FFFFFFF) as a float, times 2^-31. */
    [[gnu::always_inline]] lanes::Float random() const noexcept
    {
        const lanes::Int masked = (lanes::Int) (state & 0x7FFFFFFFu);
        return lanes::toFloat (masked) * 0x1p-31f;
    }
};

} // namespace lumbra
