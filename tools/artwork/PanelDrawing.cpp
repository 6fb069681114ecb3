/*
 * Stateless drawing helpers that paint onto a caller's Graphics: a recessed well built from three
 * stacked rounded fills, a cross-head screw, seeded brushed grain, and upper-case captions,
 * including the two-colour product title and a two-line stacked form. Each function sets its own
 * colour, and the text ones their own font, before drawing, so they can be called in any order.
 * drawStackedCaption goes through drawCaption, so both print in capitals.
 */
#include "PanelDrawing.h"

#include "ArtworkStyle.h"

namespace lumbra::artwork
{

void drawRecessedWell (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize, juce::Colour fill)
{
    // Each fill covers the last. The light layer is shifted 1 px down, so it shows only as a rim
    // along the bottom, reaching one pixel below area. The dark layer has 1 px trimmed off its
    // bottom and shows along the top and sides. The fill is inset 1 px, with one more pixel off
    // its top, so the dark band is two pixels thick at the top and one at the sides.
    g.setColour (palette::wellEdgeLight);
    g.fillRoundedRectangle (area.translated (0.0f, 1.0f), cornerSize);
    g.setColour (palette::wellEdgeDark);
    g.fillRoundedRectangle (area.withTrimmedBottom (1.0f), cornerSize);
    g.setColour (fill);
    // jmax keeps the inner corner radius from going negative when cornerSize is below 1.
    g.fillRoundedRectangle (area.reduced (1.0f).withTrimmedTop (1.0f), juce::jmax (0.0f, cornerSize - 1.0f));
}

void drawScrew (juce::Graphics& g, juce::Point<float> centre)
{
    const auto head = juce::Rectangle<float> (9.0f, 9.0f).withCentre (centre);

    // The shadow is drawn first, 1 px lower and half a pixel wider all round, so the head hides
    // all of it but a crescent at the bottom.
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillEllipse (head.translated (0.0f, 1.0f).expanded (0.5f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffb7b9bd), head.getX(), head.getY(),
                                             juce::Colour (0xff4b4d52), head.getRight(), head.getBottom(), false));
    g.fillEllipse (head);

    // The cross, turned a little so the four screws do not look stamped.
    juce::Path cross;
    // The slots are built around the origin, so the 0.35 radian rotation turns them about the
    // screw's centre before translated() moves them into place.
    cross.addRectangle (-3.2f, -0.6f, 6.4f, 1.2f);
    cross.addRectangle (-0.6f, -3.2f, 1.2f, 6.4f);
    g.setColour (juce::Colour (0xff232427));
    g.fillPath (cross, juce::AffineTransform::rotation (0.35f).translated (centre));
}

void drawBrushedGrain (juce::Graphics& g, juce::Rectangle<int> area, float strength, juce::int64 seed)
{
    juce::Random random (seed);

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        // Each row is one long stroke made of a few pieces of varying tone.
        int x = area.getX();

        while (x < area.getRight())
        {
            // Pieces run from 20 to 159 px long. tone lies in [-1, 1): positive tones lighten and
            // negative ones darken, with alpha |tone| * strength, so a strength of 0.1 gives at
            // most 10% alpha.
            const auto length = 20 + random.nextInt (140);
            const auto tone = random.nextFloat() * 2.0f - 1.0f;
            const auto colour = tone > 0.0f ? juce::Colours::white : juce::Colours::black;
            g.setColour (colour.withAlpha (std::abs (tone) * strength));
            // The last piece of a row is clipped at the right edge; x then lands at or past it,
            // and the row ends.
            g.fillRect (x, y, juce::jmin (length, area.getRight() - x), 1);
            x += length;
        }
    }
}

void drawCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                  const juce::Font& font, juce::Colour colour, juce::Justification justification)
{
    g.setFont (font);
    g.setColour (colour);
    g.drawText (text.toUpperCase(), area, justification, false);
}

void drawProductTitle (juce::Graphics& g, const juce::Font& font, juce::Rectangle<int> area)
{
    const juce::String prefix ("YIM-");
    // The prefix is measured with the same font it is drawn in, so the name starts where the
    // prefix ends, on the same line.
    const auto prefixWidth = juce::roundToInt (font.getStringWidthFloat (prefix));

    g.setFont (font);
    g.setColour (palette::accent);
    g.drawText (prefix, area, juce::Justification::centredLeft, false);
    g.setColour (palette::caption);
    g.drawText ("Lumbra", area.withTrimmedLeft (prefixWidth), juce::Justification::centredLeft, false);
}

void drawStackedCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                         const juce::Font& font, juce::Colour colour)
{
    // The space itself goes to neither line, and only the first space splits, so "a b c" gives "a"
    // over "b c". With no space, the first line is the whole text and the second is empty.
    const auto firstLine = text.upToFirstOccurrenceOf (" ", false, false);
    const auto secondLine = text.fromFirstOccurrenceOf (" ", false, false);
    // Integer halving: a height of 21 gives 10 to the top line and leaves 11 for the second.
    const auto lineHeight = area.getHeight() / 2;

    drawCaption (g, firstLine, area.removeFromTop (lineHeight), font, colour, juce::Justification::centred);
    drawCaption (g, secondLine, area, font, colour, juce::Justification::centred);
}

} // namespace lumbra::artwork
