#pragma once

#include <juce_graphics/juce_graphics.h>

namespace lumbra::artwork
{

enum class CapFinish
{
    grey,   // the tone and time faders
    red     // the dry and wet faders
};

/** A fader cap, 70 x 51: a rounded handle lying across the slot with a
    centre line on the row that marks the value; transparent around it. */
juce::Image drawFaderCap (CapFinish finish, int scale = 1);

/** The lamp strip, 34 x 38: the dark lamp in the top frame, the lit red
    lamp in the bottom frame, each 34 x 19.

    Both draw at `scale` times the pixels when asked (the same design). */
juce::Image drawLampStrip (int scale = 1);

} // namespace lumbra::artwork
