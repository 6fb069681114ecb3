#include "EditorTypeface.h"

#include "ArtworkStyle.h"

namespace lumbra::artwork
{

namespace
{
    // The editor expects these characteristics of its typeface.
    const char* const typefaceName = "Electronic Highway Sign";
    constexpr float typefaceAscent = 0.8421053f;
    constexpr juce::juce_wchar defaultCharacter = 0x20;

    constexpr juce::juce_wchar firstCharacter = 0x01;
    constexpr juce::juce_wchar lastCharacter = 0xff;

    bool isControlCharacter (juce::juce_wchar c) noexcept
    {
        return c < 0x20 || (c >= 0x7f && c < 0xa0);
    }

    juce::Path outlineOf (juce::Typeface& typeface, juce::juce_wchar c)
    {
        juce::Path outline;
        typeface.getOutlineForGlyph ((int) c, outline);
        return outline;
    }

    /*  A font answers a character it has no glyph for with its "missing"
        box.  Character U+0001 is never in a text font, so its outline is
        that box; a printable character drawn the same way is missing.  */
    bool drawsAsMissingGlyph (const juce::Path& outline, const juce::Path& missingGlyph)
    {
        return ! outline.isEmpty() && outline.toString() == missingGlyph.toString();
    }
} // namespace

juce::MemoryBlock buildEditorTypeface (const juce::File& fontFile, juce::String& errorMessage)
{
    auto source = loadTypefaceFromFile (fontFile);

    if (source == nullptr)
    {
        errorMessage = "cannot read the font " + fontFile.getFullPathName();
        return {};
    }

    const auto missingGlyph = outlineOf (*source, firstCharacter);

    juce::CustomTypeface typeface;
    typeface.setCharacteristics (typefaceName, typefaceAscent, false, false, defaultCharacter);

    for (auto c = firstCharacter; c <= lastCharacter; ++c)
    {
        // Control characters are never drawn; they get an empty, zero-width
        // glyph so that the set covers every character up to U+00FF.
        if (isControlCharacter (c))
        {
            typeface.addGlyph (c, {}, 0.0f);
            continue;
        }

        const auto outline = outlineOf (*source, c);

        if (drawsAsMissingGlyph (outline, missingGlyph))
        {
            errorMessage = "the font has no glyph for U+" + juce::String::toHexString ((int) c).paddedLeft ('0', 4);
            return {};
        }

        typeface.addGlyph (c, outline, source->getStringWidth (juce::String::charToString (c)));
    }

    juce::MemoryOutputStream compressed;
    typeface.writeToStream (compressed);
    return compressed.getMemoryBlock();
}

} // namespace lumbra::artwork
