#pragma once

#include <juce_graphics/juce_graphics.h>

namespace lumbra::artwork
{

/** The editor's typeface: the glyphs of characters U+0001 to U+00FF copied
    from a TrueType font, in the serialised form that juce::CustomTypeface
    reads back (which is zlib-compressed).  Returns an empty block, with a
    reason in errorMessage, when the font lacks a printable character. */
juce::MemoryBlock buildEditorTypeface (const juce::File& fontFile, juce::String& errorMessage);

} // namespace lumbra::artwork
