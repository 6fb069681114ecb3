#pragma once

#include "ArtworkStyle.h"

namespace lumbra::artwork
{

/** The about picture, 586 x 362, opaque: the reverb's signal flow and the
    credits.  At a scale above 1, that many times the pixels. */
juce::Image drawAboutImage (const ArtworkFonts& fonts, int scale = 1);

} // namespace lumbra::artwork
