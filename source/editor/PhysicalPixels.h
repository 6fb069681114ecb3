#pragma once

#include <juce_graphics/juce_graphics.h>

namespace lumbra::physicalPixels
{

/** How many physical pixels one logical pixel spans where `g` paints
    (1 at 100 %, 1.25 at 125 %, and so on). */
float scaleOf (juce::Graphics& g);

/** True at a scale where logical pixel edges fall between physical pixels
    (125 %, 150 %, 250 % ...): there, whatever is drawn at a logical
    position and size blurs unless it is laid on whole physical pixels.
    False at whole scales and at a scale that is not a positive number. */
bool fallsBetweenPixels (float scale) noexcept;

/** Copies `image`, which holds its picture at the physical resolution
    `scale`, one image pixel to one physical pixel, with its top left at the
    physical pixel nearest to the logical point `position` (halves round
    towards larger coordinates).  The picture is neither resampled nor
    blended across pixel edges, so it looks the same wherever it lands. */
void drawUnscaled (juce::Graphics& g, const juce::Image& image, float scale, juce::Point<int> position);

} // namespace lumbra::physicalPixels
