/*
 * Reads the artwork's two typefaces straight from font files and hands out fonts at a requested
 * height built on them. It also offers a helper that lets a context drawing a scaled image keep
 * the design's own units.
 */
#include "ArtworkStyle.h"

namespace lumbra::artwork
{

juce::Typeface::Ptr loadTypefaceFromFile (const juce::File& fontFile)
{
    juce::MemoryBlock fontData;

    // An unreadable or empty file yields a null pointer, which isValid then reports.
    if (! fontFile.loadFileAsData (fontData) || fontData.isEmpty())
        return {};

    auto typeface = juce::Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize());

    // FreeType leaves the name empty when it could not open the face.
    if (typeface == nullptr || typeface->getName().isEmpty())
        return {};

    return typeface;
}

ArtworkFonts::ArtworkFonts (const juce::File& fontDirectory)
    : regularTypeface (loadTypefaceFromFile (fontDirectory.getChildFile (regularFileName))),
      boldTypeface (loadTypefaceFromFile (fontDirectory.getChildFile (boldFileName)))
{
}

bool ArtworkFonts::isValid() const noexcept
{
    // Both faces are required, because captions use the bold one and body text uses the regular
    // one.
    return regularTypeface != nullptr && boldTypeface != nullptr;
}

juce::Font ArtworkFonts::regular (float height) const
{
    return juce::Font (regularTypeface).withHeight (height);
}

juce::Font ArtworkFonts::bold (float height) const
{
    return juce::Font (boldTypeface).withHeight (height);
}

juce::Font ArtworkFonts::caption (float height) const
{
    // Horizontal scale 0.86 narrows the glyphs and kerning factor 0.08 adds space between letters;
    // callers may raise the kerning further.
    return bold (height).withHorizontalScale (0.86f).withExtraKerningFactor (0.08f);
}

void drawAtScale (juce::Graphics& g, int scale)
{
    // Multiplying by one would change nothing visible, but skipping it leaves the 1x context
    // without a transform.
    if (scale != 1)
        g.addTransform (juce::AffineTransform::scale ((float) scale));
}

} // namespace lumbra::artwork
