#pragma once

#include "ScaledImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace lumbra
{

/** A vertical fader drawn as one cap image that slides along a slot.

    Mouse, wheel and notification behaviour are the framework slider's; only
    the drawing is replaced.  The cap's top edge sits `travel` pixels below
    the component's top at the range's minimum and at the top at its
    maximum.  Everything around the cap is left transparent, so the slot
    painted behind the component shows through.  Range, step, bounds and
    listeners are set by whoever creates it.
*/
class ImageSlider  : public juce::Slider
{
public:
    /** Sets no text box and the linear vertical style.  A null image gives
        a fader that works but draws nothing. */
    ImageSlider (const juce::String& componentName, const ScaledImage& capImageToUse, int travelInPixels);

    /** Draws the cap at its design size at travel * (1 - proportion) from
        the top, at the resolution that suits the display.

        At a display scale between whole ones (125 %, 150 %) the cap is
        drawn from a picture made once for that scale at whole physical
        pixels, copied pixel for pixel to the physical pixel nearest to its
        place: its edges stay sharp and it looks the same at every position,
        where a picture reduced into the fractional place would blur and
        shimmer as it moves. */
    void paint (juce::Graphics& g) override;

    juce::Image capImage;     // the cap at its design size
    ScaledImage capImages;    // and at the larger resolutions
    int travel;
    int capWidth;
    int capHeight;

private:
    /** The cap at whole physical pixels for `scale`, made if the scale is new. */
    const juce::Image& capAtPhysicalPixels (float scale);

    float physicalCapScale = 0.0f;
    juce::Image physicalCap;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageSlider)
};

} // namespace lumbra
