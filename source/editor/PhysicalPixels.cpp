#include "PhysicalPixels.h"

#include <cmath>

namespace lumbra::physicalPixels
{

float scaleOf (juce::Graphics& g)
{
    return g.getInternalContext().getPhysicalPixelScaleFactor();
}

bool fallsBetweenPixels (float scale) noexcept
{
    // A transform built from whole factors can come back from the context
    // a rounding error away from them; that is still a whole scale.
    constexpr float tolerance = 0.001f;

    return scale > 0.0f && std::isfinite (scale) && std::abs (scale - std::round (scale)) > tolerance;
}

void drawUnscaled (juce::Graphics& g, const juce::Image& image, float scale, juce::Point<int> position)
{
    if (! image.isValid() || ! (scale > 0.0f))
        return;

    // Scaled by 1 / scale, the image meets the display pixel for pixel: the
    // renderer then copies it as a block to the nearest whole pixel.  Low
    // resampling quality makes it do so for any fractional position (it
    // would otherwise interpolate between pixels) and keeps each pixel whole
    // should a renderer sample it instead.
    const juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / scale)
                                       .translated ((float) position.x, (float) position.y));
}

} // namespace lumbra::physicalPixels
