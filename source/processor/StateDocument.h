#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace lumbra
{

/** Reading helpers for the stored state: the binary wrapper around the XML
    text, and attribute readers.

    A host may hand back any bytes at all, so the helpers give the answers
    of JUCE's own functions (AudioProcessor::getXmlFromBinary,
    XmlElement::getIntAttribute and getDoubleAttribute) for every input
    those answer safely, and a defined answer where those would read past
    the data, recurse without bound or overflow a signed integer.
*/
struct StateDocument
{
    /** The first four bytes of every state block, read little-endian. */
    static constexpr juce::uint32 magicNumber = 0x21324356;

    /** The most markup openings ('<') that a stored text may hold.  The
        largest document the processor writes has 272; JUCE's parser
        recurses once per nesting level, so this bounds its stack use. */
    static constexpr int maximumMarkupOpenings = 1024;

    /** Unwraps and parses a state block: accepted only when it is at least
        9 bytes long, starts with the magic number and stores a length above
        0; the text is the first min(length, size - 8) bytes after the
        header.  Returns nullptr for anything refused or unparsable. */
    static std::unique_ptr<juce::XmlElement> unwrap (const void* data, int sizeInBytes);

    /** True when JUCE's parser can read the text within bounded time and
        stack: no document type declaration (its entity expansion can
        recurse without end), no processing instruction but an opening
        declaration (one before text inside an element stops the parser in
        an endless loop) and at most maximumMarkupOpenings '<'. */
    static bool isSafeToParse (const juce::String& text);

    /** The integer value of an attribute as getIntAttribute reads it
        (decimal digits after blanks and an optional '-', 0 without digits,
        wrapping modulo 2^32), or fallback when the attribute is absent. */
    static int readInt (const juce::XmlElement& element, juce::StringRef name, int fallback);

    /** The double value of an attribute as getDoubleAttribute reads it, or
        fallback when the attribute is absent.  An exponent of more than
        nine digits reads as nine nines: the result is still infinity or
        zero, without the parser's signed overflow. */
    static double readDouble (const juce::XmlElement& element, juce::StringRef name, double fallback);
};

} // namespace lumbra
