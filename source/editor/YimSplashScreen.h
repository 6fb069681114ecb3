#pragma once

#include "ScaledImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace lumbra
{

/** The about screen: an invisible hot zone over the product title in the
    editor's lower-left corner that a press opens into a full-window
    picture of the reverb's signal flow; the next press on the picture
    closes it again.

    The toggle state is the screen's state (off = closed, on = open).  A
    press alone acts; the framework's own press handling (pressed look,
    click on release) plays no part in opening or closing.
*/
class YimSplashScreen  : public juce::Button
{
public:
    /** Named "asdf", closed, with its closed bounds set. */
    explicit YimSplashScreen (const ScaledImage& aboutImageToShow);

    /** Flips the state, with notification of the click and of the state
        change, moves to the matching bounds and repaints. */
    void mouseDown (const juce::MouseEvent& e) override;

    /** While open, the picture whole and unscaled at 0, 0; while closed,
        nothing, so that the panel's title shows through. */
    void paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) override;

    /** Open: 0, 0 and the picture's size.  Closed: closedBounds. */
    void setCurrentBounds();

    juce::Image aboutImage;     // the picture at its design size
    ScaledImage aboutImages;    // and at the larger resolutions
    juce::Rectangle<int> closedBounds { 0, 311, 329, 51 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (YimSplashScreen)
};

} // namespace lumbra
