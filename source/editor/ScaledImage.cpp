#include "ScaledImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace lumbra
{

namespace
{
    /** Width and height from a PNG's header chunk, or 0, 0. */
    juce::Point<int> pngSize (const void* data, int size)
    {
        const auto* bytes = static_cast<const unsigned char*> (data);
        const unsigned char signature[] { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };

        if (data == nullptr || size < 24 || ! std::equal (std::begin (signature), std::end (signature), bytes)
            || std::memcmp (bytes + 12, "IHDR", 4) != 0)
            return {};

        const auto bigEndian = [bytes] (int at)
        {
            return (int) (((juce::uint32) bytes[at] << 24) | ((juce::uint32) bytes[at + 1] << 16)
                          | ((juce::uint32) bytes[at + 2] << 8) | (juce::uint32) bytes[at + 3]);
        };

        return { bigEndian (16), bigEndian (20) };
    }

    bool isScaledSize (juce::Point<int> size, const juce::Image& oneX, int factor)
    {
        return oneX.isValid() && size.x == oneX.getWidth() * factor && size.y == oneX.getHeight() * factor;
    }

    /** The source pixels that one target pixel covers along one axis,
        [from, to) in source pixels, and how much of each. */
    struct Span
    {
        int first;
        int last;           // inclusive
        double from, to;

        double weightOf (int pixel) const noexcept
        {
            return std::min ((double) pixel + 1.0, to) - std::max ((double) pixel, from);
        }
    };

    Span spanOf (int target, double ratio, int sourceSize) noexcept
    {
        const double from = target * ratio, to = (target + 1) * ratio;
        return { (int) from, std::min (sourceSize, (int) std::ceil (to)) - 1, from, to };
    }

    /** The area-weighted mean of the premultiplied pixels under one target
        pixel. */
    juce::PixelARGB meanOver (const juce::Image::BitmapData& source, const Span& rows, const Span& columns)
    {
        double sum[4] {};

        for (int y = rows.first; y <= rows.last; ++y)
        {
            for (int x = columns.first; x <= columns.last; ++x)
            {
                const double weight = rows.weightOf (y) * columns.weightOf (x);
                const auto& pixel = *reinterpret_cast<const juce::PixelARGB*> (source.getPixelPointer (x, y));
                sum[0] += weight * pixel.getAlpha();
                sum[1] += weight * pixel.getRed();
                sum[2] += weight * pixel.getGreen();
                sum[3] += weight * pixel.getBlue();
            }
        }

        const double area = (rows.to - rows.from) * (columns.to - columns.from);
        const auto channel = [&] (int i) { return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (sum[i] / area)); };

        juce::PixelARGB mean;
        mean.setARGB (channel (0), channel (1), channel (2), channel (3));
        return mean;
    }

    /** `source` reduced (or enlarged) to width x height, each new pixel the
        mean of the area it covers: a box filter, which keeps thin lines and
        edges of a reduced picture as even as its pixels allow.  The means
        are of premultiplied colours, so a half-transparent edge keeps its
        colour rather than darkening. */
    juce::Image areaAveraged (const juce::Image& source, int width, int height)
    {
        const auto argb = source.convertedToFormat (juce::Image::ARGB);
        juce::Image result (juce::Image::ARGB, width, height, true);
        const juce::Image::BitmapData from (argb, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData to (result, juce::Image::BitmapData::writeOnly);
        const double ratioX = (double) argb.getWidth() / width, ratioY = (double) argb.getHeight() / height;

        for (int y = 0; y < height; ++y)
        {
            const auto rows = spanOf (y, ratioY, argb.getHeight());

            for (int x = 0; x < width; ++x)
                *reinterpret_cast<juce::PixelARGB*> (to.getPixelPointer (x, y)) = meanOver (from, rows, spanOf (x, ratioX, argb.getWidth()));
        }

        return result;
    }
} // namespace

ScaledImage::ScaledImage (const juce::Image& oneX)
{
    images[0] = oneX;
    available[0] = true;
}

ScaledImage::ScaledImage (const juce::Image& oneX, const juce::Image& twoX, const juce::Image& threeX)
    : ScaledImage (oneX)
{
    // A larger picture is taken only if it is exactly that many times the
    // design size; anything else would misplace what it draws.
    const juce::Image* larger[] { &twoX, &threeX };

    for (int factor = 2; factor <= 3; ++factor)
    {
        const auto& candidate = *larger[factor - 2];

        if (candidate.isValid() && isScaledSize ({ candidate.getWidth(), candidate.getHeight() }, oneX, factor))
        {
            images[factor - 1] = candidate;
            available[factor - 1] = true;
        }
    }
}

ScaledImage ScaledImage::fromMemory (const void* oneX, int oneXSize, const void* twoX, int twoXSize,
                                     const void* threeX, int threeXSize)
{
    ScaledImage result (oneX != nullptr && oneXSize > 0 ? juce::ImageCache::getFromMemory (oneX, oneXSize) : juce::Image());
    const Embedded larger[] { { twoX, twoXSize }, { threeX, threeXSize } };

    for (int factor = 2; factor <= 3; ++factor)
    {
        const auto& source = larger[factor - 2];

        if (isScaledSize (pngSize (source.data, source.size), result.images[0], factor))
        {
            result.embedded[factor - 1] = source;
            result.available[factor - 1] = true;
        }
    }

    return result;
}

bool ScaledImage::isDecoded (int resolution) const noexcept
{
    return resolution >= 1 && resolution <= 3 && images[resolution - 1].isValid();
}

const juce::Image& ScaledImage::imageAt (int resolution) const
{
    auto& image = images[resolution - 1];

    if (! image.isValid() && available[resolution - 1])
    {
        const auto& source = embedded[resolution - 1];

        if (source.data != nullptr)
            image = juce::ImageCache::getFromMemory (source.data, source.size);

        // Only a picture of exactly the scaled size will do.
        if (! isScaledSize ({ image.getWidth(), image.getHeight() }, images[0], resolution))
        {
            image = {};
            available[resolution - 1] = false;
        }
    }

    return image;
}

int ScaledImage::resolutionFor (float physicalScale) const noexcept
{
    int wanted = physicalScale > 2.0f ? 3 : physicalScale > 1.0f ? 2 : 1;

    // Above 3x the largest picture is enlarged; where a resolution is
    // missing, the next lower one stands in.
    while (wanted > 1 && ! available[wanted - 1])
        --wanted;

    return wanted;
}

const juce::Image& ScaledImage::atResolution (int resolution) const
{
    int wanted = resolutionFor ((float) juce::jlimit (1, 3, resolution));

    // A picture that turns out not to decode gives way to the next lower one.
    while (wanted > 1 && ! imageAt (wanted).isValid())
        wanted = resolutionFor ((float) (wanted - 1));

    return images[wanted - 1];
}

void ScaledImage::draw (juce::Graphics& g, juce::Rectangle<int> destination, juce::Rectangle<int> source) const
{
    const auto& image = atResolution (resolutionFor (g.getInternalContext().getPhysicalPixelScaleFactor()));
    const int resolution = image.getWidth() / juce::jmax (1, getWidth());
    const auto area = source * resolution;

    g.drawImage (image, destination.getX(), destination.getY(), destination.getWidth(), destination.getHeight(),
                 area.getX(), area.getY(), area.getWidth(), area.getHeight());
}

juce::Image ScaledImage::resampledFor (float physicalScale) const
{
    if (! isValid() || ! (physicalScale > 0.0f) || ! std::isfinite (physicalScale))
        return {};

    // No display needs more; it also keeps the sizes well inside an int.
    constexpr double largestSide = 16384.0;
    const double scaledWidth = (double) getWidth() * physicalScale, scaledHeight = (double) getHeight() * physicalScale;

    if (scaledWidth > largestSide || scaledHeight > largestSide)
        return {};

    // Halves round up, as the position of a picture drawn pixel for pixel does.
    const int width = (int) std::lround (scaledWidth);
    const int height = (int) std::lround (scaledHeight);

    if (width <= 0 || height <= 0)
        return {};

    return areaAveraged (atResolution (resolutionFor (physicalScale)), width, height);
}

void ScaledImage::drawAt (juce::Graphics& g, juce::Point<int> origin) const
{
    if (resolutionFor (g.getInternalContext().getPhysicalPixelScaleFactor()) == 1)
        g.drawImageAt (images[0], origin.x, origin.y);
    else
        draw (g, { origin.x, origin.y, getWidth(), getHeight() }, { 0, 0, getWidth(), getHeight() });
}

} // namespace lumbra
