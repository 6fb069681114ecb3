#pragma once

#include <juce_graphics/juce_graphics.h>

/*  The look shared by every image: one palette and one family of typefaces,
    so the panel, the controls and the about picture read as one device.  */
namespace lumbra::artwork
{

namespace palette
{
    // The anodised panel and its recessed wells.
    const juce::Colour panelTop { 0xff3a3c41 };
    const juce::Colour panelBottom { 0xff25262a };
    const juce::Colour wellEdgeDark { 0xff0c0c0e };
    const juce::Colour wellEdgeLight { 0xff4a4c52 };
    const juce::Colour slotFill { 0xff050506 };
    const juce::Colour displayFill { 0xff0b0c0d };

    // Print on the panel: warm white for captions, grey for scales.
    const juce::Colour caption { 0xffe4e0d6 };
    const juce::Colour captionDim { 0xff9a988f };
    const juce::Colour tick { 0xff85878d };
    const juce::Colour tickMajor { 0xffc2c0b8 };

    // The red used for the mix section, the lamps and the title's accent.
    const juce::Colour accent { 0xffd2382e };

    // The about picture's diagram: light wires between raised blocks.
    const juce::Colour wire { 0xffbdbbb3 };
    const juce::Colour blockFill { 0xff33353b };
    const juce::Colour blockEdge { 0xffa9a79f };
} // namespace palette

/** The typefaces the artwork prints with, read from the font files given to
    the tool so that the result does not depend on the fonts installed. */
class ArtworkFonts
{
public:
    explicit ArtworkFonts (const juce::File& fontDirectory);

    bool isValid() const noexcept;

    juce::Font regular (float height) const;
    juce::Font bold (float height) const;

    /** Upper-case captions: bold, slightly narrowed and spaced out. */
    juce::Font caption (float height) const;

    static constexpr const char* regularFileName = "DejaVuSans.ttf";
    static constexpr const char* boldFileName = "DejaVuSans-Bold.ttf";

private:
    juce::Typeface::Ptr regularTypeface;
    juce::Typeface::Ptr boldTypeface;
};

/** Reads a TrueType file into a typeface without looking at the system's fonts. */
juce::Typeface::Ptr loadTypefaceFromFile (const juce::File& fontFile);

/** Makes `g`, drawing into an image `scale` times the size of its design,
    take the design's own units.  At scale 1 the context is left untouched,
    so the 1x images stay exactly as they have always been drawn. */
void drawAtScale (juce::Graphics& g, int scale);

} // namespace lumbra::artwork
