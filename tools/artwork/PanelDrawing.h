#pragma once

#include <juce_graphics/juce_graphics.h>

/*  Small drawing pieces that the panel and the about picture share.  */
namespace lumbra::artwork
{

/** A well pressed into the panel: darker fill, shadowed upper-left edge,
    lit lower-right edge. */
void drawRecessedWell (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize, juce::Colour fill);

/** A cross-head screw seen from above. */
void drawScrew (juce::Graphics& g, juce::Point<float> centre);

/** Fine horizontal grain over an area, the look of brushed aluminium.  The
    grain comes from a fixed seed (any seed; different areas use different
    ones so that their grain does not repeat) so that every run draws the
    same pixels. */
void drawBrushedGrain (juce::Graphics& g, juce::Rectangle<int> area, float strength, juce::int64 seed);

/** Panel print: the text in capitals, on one line, placed in an area. */
void drawCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                  const juce::Font& font, juce::Colour colour, juce::Justification justification);

/** The product's name as it appears on the device: the maker's prefix in
    the accent red, the name itself in caption white. */
void drawProductTitle (juce::Graphics& g, const juce::Font& font, juce::Rectangle<int> area);

/** Two-line caption: words are split at the first space; a single word sits
    on the first line so that all captions of a row share one top line. */
void drawStackedCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                         const juce::Font& font, juce::Colour colour);

} // namespace lumbra::artwork
