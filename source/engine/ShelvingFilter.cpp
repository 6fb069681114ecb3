#include "ShelvingFilter.h"

#include <cmath>

namespace lumbra
{

ShelvingFilter::ShelvingFilter (Shape filterShape, float rate) noexcept
    : shape (filterShape), sampleRate (rate)
{
}

void ShelvingFilter::updateCache (float frequency, float gainDb, float q) noexcept
{
    cachedGainDb = gainDb;
    cachedQ = q;
    cachedFrequency = frequency;

    w0 = frequency * 6.2831855f / sampleRate;

    // The power of ten is taken in double precision and rounded to float.
    A = std::sqrt (static_cast<float> (std::pow (10.0, static_cast<double> (gainDb / 20.0f))));
    alpha = std::sin (w0) / (2.0f * q);
    cosW0 = std::cos (w0);
    sqrtA = std::sqrt (A);
}

} // namespace lumbra
