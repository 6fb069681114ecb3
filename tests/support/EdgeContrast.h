#pragma once

#include <cstdint>
#include <vector>

namespace lumbra::test
{

/** Edge contrast of a capture (0x00rrggbb, row by row): the mean squared
    difference between neighbouring pixels, times the scale.  A sharp edge
    keeps one pixel of full contrast at any scale, so a picture drawn sharp
    at 2x measures about what it does at 1x; a 1x picture enlarged with
    smoothing measures about half of that. */
template <typename Pixel>
double edgeContrast (const std::vector<Pixel>& pixels, int width, int height, int scale)
{
    const auto difference = [] (Pixel a, Pixel b)
    {
        double sum = 0.0;

        for (int shift : { 0, 8, 16 })
        {
            const double d = (double) ((a >> shift) & 0xff) - (double) ((b >> shift) & 0xff);
            sum += d * d;
        }

        return sum;
    };

    if (width < 2 || height < 2 || pixels.size() < (size_t) width * (size_t) height)
        return 0.0;

    double sum = 0.0;

    for (int y = 0; y + 1 < height; ++y)
    {
        for (int x = 0; x + 1 < width; ++x)
        {
            const auto here = pixels[(size_t) (y * width + x)];
            sum += difference (here, pixels[(size_t) (y * width + x + 1)])
                 + difference (here, pixels[(size_t) ((y + 1) * width + x)]);
        }
    }

    return scale * sum / (2.0 * (width - 1) * (height - 1));
}

} // namespace lumbra::test
