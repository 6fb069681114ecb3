/*
 * Each press flips the toggle state; mouseDown then calls setCurrentBounds to switch between the
 * picture's full size and the small closed zone, and paintButton draws the picture only while
 * open.
 */
#include "YimSplashScreen.h"

namespace lumbra
{

YimSplashScreen::YimSplashScreen (const ScaledImage& aboutImageToShow)
    : juce::Button ("asdf"),
      aboutImage (aboutImageToShow.designImage()),
      aboutImages (aboutImageToShow)
{
    // The button starts un-toggled, so this places it in the closed zone.
    setCurrentBounds();
}

void YimSplashScreen::mouseDown (const juce::MouseEvent&)
{
    setToggleState (! getToggleState(), juce::sendNotification);
    // The bounds follow the new state before repainting.
    setCurrentBounds();
    repaint();
}

void YimSplashScreen::paintButton (juce::Graphics& g, bool, bool)
{
    if (getToggleState())
        aboutImages.drawAt (g, { 0, 0 });
}

void YimSplashScreen::setCurrentBounds()
{
    if (getToggleState())
        setBounds (0, 0, aboutImage.getWidth(), aboutImage.getHeight());
    else
        setBounds (closedBounds);
}

} // namespace lumbra
