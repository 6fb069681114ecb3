#pragma once

#include "ScaledImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace lumbra
{

/** A two-state button drawn from an image strip: two frames of equal size
    stacked vertically, the off frame on top and the on frame below.

    Hovering and pressing do not change the picture; only the toggle state
    does.  In momentary mode a click shows the on frame for 200 ms, once,
    and the state falls back to off without notifying anyone.
*/
class ImageToggleButton  : public juce::Button,
                           public juce::Timer
{
public:
    static constexpr int momentaryFlashMilliseconds = 200;

    /** A null image gives frames of 0 x 0: the button works but draws nothing. */
    ImageToggleButton (const juce::String& componentName, const ScaledImage& stripImageToUse, bool isMomentary);

    using juce::Button::clicked;
    void clicked() override;
    void paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) override;
    void timerCallback() override;

    juce::Image stripImage;     // the strip at its design size
    ScaledImage stripImages;    // and at the larger resolutions
    bool momentary;
    int frameWidth;
    int frameHeight;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageToggleButton)
};

} // namespace lumbra
