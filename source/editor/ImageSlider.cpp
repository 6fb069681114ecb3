#include "ImageSlider.h"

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

    capImages.draw (g, { 0, y, capWidth, capHeight }, { 0, 0, capWidth, capHeight });
}

} // namespace lumbra
