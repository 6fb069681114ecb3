#include "ScaledImage.h"

namespace lumbra
{

ScaledImage::ScaledImage (const juce::Image& oneX)
{
    images[0] = oneX;
}

ScaledImage::ScaledImage (const juce::Image& oneX, const juce::Image& twoX, const juce::Image& threeX)
{
    images[0] = oneX;

    // A larger picture is taken only if it is exactly that many times the
    // design size; anything else would misplace what it draws.
    const juce::Image* larger[] { &twoX, &threeX };

    for (int i = 0; i < 2; ++i)
    {
        const int factor = i + 2;
        const auto& candidate = *larger[i];

        if (candidate.isValid() && candidate.getWidth() == oneX.getWidth() * factor
            && candidate.getHeight() == oneX.getHeight() * factor)
            images[factor - 1] = candidate;
    }
}

ScaledImage ScaledImage::fromMemory (const void* oneX, int oneXSize, const void* twoX, int twoXSize,
                                     const void* threeX, int threeXSize)
{
    const auto load = [] (const void* data, int size)
    {
        return data != nullptr && size > 0 ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
    };

    return { load (oneX, oneXSize), load (twoX, twoXSize), load (threeX, threeXSize) };
}

int ScaledImage::resolutionFor (float physicalScale) const noexcept
{
    int wanted = physicalScale > 2.0f ? 3 : physicalScale > 1.0f ? 2 : 1;

    // Above 3x the largest picture is enlarged; where a resolution is
    // missing, the next lower one stands in.
    while (wanted > 1 && ! images[wanted - 1].isValid())
        --wanted;

    return wanted;
}

const juce::Image& ScaledImage::atResolution (int resolution) const noexcept
{
    return images[resolutionFor ((float) juce::jlimit (1, 3, resolution)) - 1];
}

void ScaledImage::draw (juce::Graphics& g, juce::Rectangle<int> destination, juce::Rectangle<int> source) const
{
    const int resolution = resolutionFor (g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto& image = images[resolution - 1];
    const auto area = source * resolution;

    g.drawImage (image, destination.getX(), destination.getY(), destination.getWidth(), destination.getHeight(),
                 area.getX(), area.getY(), area.getWidth(), area.getHeight());
}

void ScaledImage::drawAt (juce::Graphics& g, juce::Point<int> origin) const
{
    if (resolutionFor (g.getInternalContext().getPhysicalPixelScaleFactor()) == 1)
        g.drawImageAt (images[0], origin.x, origin.y);
    else
        draw (g, { origin.x, origin.y, getWidth(), getHeight() }, { 0, 0, getWidth(), getHeight() });
}

} // namespace lumbra
