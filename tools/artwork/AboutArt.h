#pragma once

#include "ArtworkStyle.h"

namespace lumbra::artwork
{

/** The about picture, 586 x 362, opaque: the reverb's signal flow and the
    credits. */
juce::Image drawAboutImage (const ArtworkFonts& fonts);

} // namespace lumbra::artwork
