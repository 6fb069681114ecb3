/*
 * Rounds a buffer length up to a prime by stepping n upward until trial division up to its float
 * square root finds no divisor.
 */
#include "PrimeLength.h"

#include <cmath>

namespace lumbra
{

namespace
{
    bool hasDivisorUpToSquareRoot (int m) noexcept
    {
        const float root = std::sqrt (static_cast<float> (m));

        for (int d = 2; static_cast<float> (d) <= root; ++d)
            if (m % d == 0)
                return true;

        return false;
    }
} // namespace

int primeLength (int rawLength) noexcept
{
    int n = rawLength;

    for (;;)
    {
        // 0 is tested as 1, whose root is below 2, so it comes back unchanged.
        const int m = (n == 0) ? 1 : n;

        if (std::sqrt (static_cast<float> (m)) < 2.0f)
            return n;

        if (! hasDivisorUpToSquareRoot (m))
            return n;

        // Example: 8 fails on 2, 9 on 3 and 10 on 2, so 11 is returned.
        ++n;
    }
}

int lengthForMilliseconds (float milliseconds, float sampleRate) noexcept
{
    const float samples = milliseconds * sampleRate / 1000.0f;
    return primeLength (static_cast<int> (samples));
}

} // namespace lumbra
