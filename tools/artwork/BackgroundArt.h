#pragma once

#include "ArtworkStyle.h"

namespace lumbra::artwork
{

/** The editor's panel, 588 x 363, opaque: fader slots with scales, the
    captions, the meter window, the read-out display and the title band.
    At a scale above 1 the same drawing has that many times the pixels in
    each direction, for displays that show the editor larger. */
juce::Image drawBackground (const ArtworkFonts& fonts, int scale = 1);

} // namespace lumbra::artwork
