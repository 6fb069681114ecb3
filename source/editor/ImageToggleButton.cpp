#include "ImageToggleButton.h"

namespace lumbra
{

ImageToggleButton::ImageToggleButton (const juce::String& componentName, const ScaledImage& stripImageToUse, bool isMomentary)
    : juce::Button (componentName),
      stripImage (stripImageToUse.designImage()),
      stripImages (stripImageToUse),
      momentary (isMomentary),
      frameWidth (stripImage.getWidth()),
      frameHeight (stripImage.getHeight() / 2)
{
}

void ImageToggleButton::clicked()
{
    // Outside momentary mode the framework's click handling does the work:
    // it toggles the state and informs the listeners.
    if (! momentary)
        return;

    setToggleState (true, juce::dontSendNotification);
    startTimer (momentaryFlashMilliseconds);
}

void ImageToggleButton::paintButton (juce::Graphics& g, bool, bool)
{
    const bool on = getToggleState();

    stripImages.draw (g, getLocalBounds(), { 0, on ? frameHeight : 0, frameWidth, frameHeight });
}

void ImageToggleButton::timerCallback()
{
    stopTimer();
    setToggleState (false, juce::dontSendNotification);
    repaint();
}

} // namespace lumbra
