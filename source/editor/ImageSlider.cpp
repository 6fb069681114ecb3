#include "ImageSlider.h"

#include "PhysicalPixels.h"

#include <cmath>
#include <limits>

namespace lumbra
{

ImageSlider::ImageSlider (const juce::String& componentName, const ScaledImage& capImageToUse, int travelInPixels)
    : juce::Slider (componentName),
      capImage (capImageToUse.designImage()),
      capImages (capImageToUse),
      travel (travelInPixels)
{
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setSliderStyle (juce::Slider::LinearVertical);

    capWidth = capImage.getWidth();
    capHeight = capImage.getHeight();
}

void ImageSlider::paint (juce::Graphics& g)
{
    const double proportion = (getValue() - getMinimum()) / (getMaximum() - getMinimum());
    const double top = travel * (1.0 - proportion);

    // A value that is not a number (or an empty range) has no place on the
    // slot; the cap is left out rather than drawn somewhere undefined.
    if (! (std::abs (top) <= (double) std::numeric_limits<int>::max()))
        return;

    const int y = (int) top;
    const float scale = physicalPixels::scaleOf (g);

    if (physicalPixels::fallsBetweenPixels (scale))
        physicalPixels::drawUnscaled (g, capAtPhysicalPixels (scale), scale, { 0, y });
    else
        capImages.draw (g, { 0, y, capWidth, capHeight }, { 0, 0, capWidth, capHeight });
}

const juce::Image& ImageSlider::capAtPhysicalPixels (float scale)
{
    if (scale != physicalCapScale)
    {
        physicalCap = capImages.resampledFor (scale);
        physicalCapScale = scale;
    }

    return physicalCap;
}

} // namespace lumbra
