#pragma once

#include <juce_graphics/juce_graphics.h>

namespace lumbra::artwork
{

/** The sizes, in pixels, of the application icon's square images: the
    ones desktops ask the hicolor theme for in menus, docks and switchers. */
constexpr int applicationIconSizes[] = { 16, 24, 32, 48, 64, 128, 256 };

/** The stand-alone application's icon, size x size: the panel's dark
    anodised square holding a suspended steel plate, with the red accent
    drawn as a ringing, decaying wave below it.  Transparent outside the
    rounded square. */
juce::Image drawApplicationIcon (int size);

} // namespace lumbra::artwork
