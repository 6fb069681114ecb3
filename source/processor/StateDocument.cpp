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

    bool isContinuationByte (juce::uint8 byte) noexcept
    {
        return (byte & 0xc0) == 0x80;
    }

    /** How many continuation bytes a lead byte announces to JUCE's UTF-8
        pointer, or -1 for a byte that starts no sequence (a lone
        continuation byte, or 0xf8 and above). */
    int announcedContinuationBytes (juce::uint8 lead) noexcept
    {
        if (lead < 0x80)  return 0;
        if (lead < 0xc0)  return -1;
        if (lead < 0xe0)  return 1;
        if (lead < 0xf0)  return 2;
        if (lead < 0xf8)  return 3;
        return -1;
    }

    /** The text of a state block as a string that JUCE can walk safely.
        JUCE's UTF-8 pointer steps over as many bytes as a lead byte
        announces without looking at them, so a lead byte whose continuation
        bytes are missing (a text cut inside a character, or a name stored
        in a single-byte encoding) would walk its parser past the end of the
        string.  Every complete sequence is kept as it is; any other byte is
        taken as the Latin-1 character it would be in a single-byte
        encoding, so "Caf\xe9" reads as "Café". */
    juce::String decodeText (const char* text, int textLength)
    {
        // The text ends at its first zero byte, as a JUCE string does: the
        // parser's pointer arithmetic would step over an embedded zero into
        // what follows it and could loop there without end.
        textLength = (int) ::strnlen (text, (size_t) textLength);

        juce::MemoryOutputStream utf8 ((size_t) textLength + 1);
        const auto* bytes = reinterpret_cast<const juce::uint8*> (text);

        for (int i = 0; i < textLength;)
        {
            const auto lead = bytes[i];
            const int continuation = announcedContinuationBytes (lead);
            bool complete = continuation >= 0 && i + continuation < textLength;

            for (int k = 1; complete && k <= continuation; ++k)
                complete = isContinuationByte (bytes[i + k]);

            if (complete)
            {
                utf8.write (bytes + i, (size_t) continuation + 1);
                i += continuation + 1;
            }
            else
            {
                utf8.writeByte ((char) (0xc0 | (lead >> 6)));
                utf8.writeByte ((char) (0x80 | (lead & 0x3f)));
                ++i;
            }
        }

        return juce::String::fromUTF8 (static_cast<const char*> (utf8.getData()), (int) utf8.getDataSize());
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
    /** JUCE's parser skips a processing instruction ("<?...?>") that is
        followed by text inside an element, then rolls back to before it to
        read the text and stops at it again, for ever.  The processor's
        documents hold none but the XML declaration that opens them. */
    bool hasProcessingInstructionAfterTheStart (const juce::String& text)
    {
        const auto trimmed = text.trimStart();
        int from = 0;

        if (trimmed.startsWith ("<?"))
        {
            const auto declarationEnd = trimmed.indexOf ("?>");

            if (declarationEnd < 0)
                return true;

            from = declarationEnd + 2;
        }

        return trimmed.indexOf (from, "<?") >= 0;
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
    const auto text = decodeText (bytes + headerBytes, juce::jmin (bytesAfterHeader, storedLength));

    if (! isSafeToParse (text))
        return {};

    return juce::parseXML (text);
}

bool StateDocument::isSafeToParse (const juce::String& text)
{
    if (text.contains ("<!DOCTYPE") || hasProcessingInstructionAfterTheStart (text))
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
