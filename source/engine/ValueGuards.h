#pragma once

#include <cmath>
#include <limits>

namespace lumbra
{

/** The two checks that keep values the engine cannot work with out of its
    state.  Both pass every value they accept through unchanged, bit for
    bit, and compile to a few branch-free instructions. */

/** x when it is a finite number; 0 for a NaN and for either infinity.
    A magnitude test and a mask: -0 stays -0. */
[[gnu::always_inline]] inline float finiteOrZero (float x) noexcept
{
    return std::fabs (x) <= std::numeric_limits<float>::max() ? x : 0.0f;
}

/** x held to [low, high]; a NaN gives low.  One maximum and one minimum
    instruction: a value inside the range, the ends included, is returned
    as it is. */
[[gnu::always_inline]] inline float heldTo (float x, float low, float high) noexcept
{
    const float atLeastLow = low < x ? x : low;
    return atLeastLow < high ? atLeastLow : high;
}

} // namespace lumbra
