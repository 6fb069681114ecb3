#pragma once

#include "ArtworkStyle.h"

namespace lumbra::artwork
{

/** The editor's panel, 588 x 363, opaque: fader slots with scales, the
    captions, the meter window, the read-out display and the title band. */
juce::Image drawBackground (const ArtworkFonts& fonts);

} // namespace lumbra::artwork
