#include "StateDocument.h"

#include <cstring>

namespace lumbra
{

namespace
{
    bool isDecimalDigit (juce::juce_wchar c) noexcept
    {
        return c >= '0' && c <= '9';
    }

    /** The text of a state block as JUCE would decode it.  JUCE's UTF-8
        decoder takes the continuation bytes of a character that starts
        before the end it is given without looking at that end, up to three
        of them.  Those bytes are taken from the block where it has them;
        beyond the block the copy holds zeros, which end the character, so
        a text cut inside a character never makes the decoder read memory
        the host did not give. */
    juce::String decodeText (const char* text, int textLength, int bytesAvailable)
    {
        constexpr int longestContinuation = 3;
        const int bytesToCopy = juce::jmin (textLength + longestContinuation, bytesAvailable);

        juce::HeapBlock<char> copy ((size_t) textLength + longestContinuation + 1, true);
        std::memcpy (copy.get(), text, (size_t) bytesToCopy);
        return juce::String::fromUTF8 (copy.get(), textLength);
    }

    /** A number's text with an exponent of more than nine significant digits
        cut back to nine nines.  Follows the shape JUCE's double reader
        accepts: blanks, a sign, digits with at most one point, then 'e' or
        'E', a sign and the exponent's digits.  Any exponent of ten or more
        digits already puts the value beyond the double range (or below it),
        and so does 999999999, so the value read does not change. */
    juce::String withBoundedExponent (const juce::String& text)
    {
        constexpr int longestExponent = 9;

        auto p = text.getCharPointer().findEndOfWhitespace();

        if (*p == '-' || *p == '+')
            ++p;

        for (bool pointSeen = false;; ++p)
        {
            if (isDecimalDigit (*p))
                continue;

            if (*p == '.' && ! pointSeen)
            {
                pointSeen = true;
                continue;
            }

            break;
        }

        if (*p != 'e' && *p != 'E')
            return text;

        ++p;

        if (*p == '-' || *p == '+')
            ++p;

        while (*p == '0')
            ++p;

        const auto significantStart = p;
        int significantDigits = 0;

        for (; isDecimalDigit (*p); ++p)
            ++significantDigits;

        if (significantDigits <= longestExponent)
            return text;

        return juce::String (text.getCharPointer(), significantStart)
             + juce::String::repeatedString ("9", longestExponent)
             + juce::String (p);
    }
} // namespace

std::unique_ptr<juce::XmlElement> StateDocument::unwrap (const void* data, int sizeInBytes)
{
    constexpr int headerBytes = 8;

    if (data == nullptr || sizeInBytes <= headerBytes)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != magicNumber)
        return {};

    const auto storedLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (storedLength <= 0)
        return {};

    const int bytesAfterHeader = sizeInBytes - headerBytes;
    const auto text = decodeText (bytes + headerBytes, juce::jmin (bytesAfterHeader, storedLength), bytesAfterHeader);

    if (! isSafeToParse (text))
        return {};

    return juce::parseXML (text);
}

bool StateDocument::isSafeToParse (const juce::String& text)
{
    if (text.contains ("<!DOCTYPE"))
        return false;

    int openings = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (p.getAndAdvance() == '<' && ++openings > maximumMarkupOpenings)
            return false;

    return true;
}

int StateDocument::readInt (const juce::XmlElement& element, juce::StringRef name, int fallback)
{
    if (! element.hasAttribute (name))
        return fallback;

    const auto text = element.getStringAttribute (name);
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';

    if (negative)
        ++p;

    // Unsigned arithmetic wraps where JUCE's signed negation of the
    // smallest int would overflow; every other result is the same.
    juce::uint32 magnitude = 0;

    for (; isDecimalDigit (*p); ++p)
        magnitude = magnitude * 10u + (juce::uint32) (*p - '0');

    return (int) (negative ? 0u - magnitude : magnitude);
}

double StateDocument::readDouble (const juce::XmlElement& element, juce::StringRef name, double fallback)
{
    if (! element.hasAttribute (name))
        return fallback;

    return withBoundedExponent (element.getStringAttribute (name)).getDoubleValue();
}

} // namespace lumbra
