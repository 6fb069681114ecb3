#pragma once

#include <cmath>

namespace lumbra
{

/** (20^x - 1) / 19 in single precision: 0 -> 0, 0.5 -> about 0.18, 1 -> 1.
    Computed as (e^(x * ln 20) - 1) / 19 with ln 20 rounded to a float
    (2.9957323, bit pattern 0x403FBA14). */
inline float logScaled (float x) noexcept
{
    return (std::exp (x * 2.9957323f) - 1.0f) / 19.0f;
}

} // namespace lumbra
