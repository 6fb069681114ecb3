#include "YimSplashScreen.h"

namespace lumbra
{

YimSplashScreen::YimSplashScreen (const juce::Image& aboutImageToShow)
    : juce::Button ("asdf"),
      aboutImage (aboutImageToShow)
{
    setCurrentBounds();
}

void YimSplashScreen::mouseDown (const juce::MouseEvent&)
{
    setToggleState (! getToggleState(), juce::sendNotification);
    setCurrentBounds();
    repaint();
}

void YimSplashScreen::paintButton (juce::Graphics& g, bool, bool)
{
    if (getToggleState())
        g.drawImageAt (aboutImage, 0, 0);
}

void YimSplashScreen::setCurrentBounds()
{
    if (getToggleState())
        setBounds (0, 0, aboutImage.getWidth(), aboutImage.getHeight());
    else
        setBounds (closedBounds);
}

} // namespace lumbra
