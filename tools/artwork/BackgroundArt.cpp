/*
 * Paints the editor's opaque panel image in layers: the brushed panel, the recessed section wells,
 * each fader's scale, slot and caption, the meter window, the read-out display, the lamp captions,
 * the title band and the corner screws. Every position comes from the layout numbers, so the
 * artwork lines up with the controls the editor draws on top. Each later layer paints over the
 * earlier ones, so the order of calls in drawBackground decides what stays visible.
 */
#include "BackgroundArt.h"

#include "EditorLayout.h"
#include "PanelDrawing.h"

namespace lumbra::artwork
{

namespace
{
    using namespace layout;

    // All the constants below are y coordinates in design pixels; the section wells run from 31 to
    // 301, and the title band starts at 307.
    constexpr int headerBottom = 27;
    constexpr int sectionTop = 31;
    constexpr int sectionBottom = 301;
    constexpr int captionTop = 280;
    constexpr int captionHeight = 19;
    constexpr int titleBandTop = 307;

    // The reach of the slot beyond the cap's centre line at either end.
    constexpr int slotOverrun = 8;

    // Fills only down to titleBandTop; the title band paints the remaining 56 rows later.
    void drawPanel (juce::Graphics& g)
    {
        g.setGradientFill (juce::ColourGradient (palette::panelTop, 0.0f, 0.0f,
                                                 palette::panelBottom, 0.0f, (float) titleBandTop, false));
        g.fillRect (0, 0, editorWidth, titleBandTop);
        drawBrushedGrain (g, { 0, 0, editorWidth, titleBandTop }, 0.035f, 1);

        // Engraved line under the header strip.
        g.setColour (palette::wellEdgeDark);
        // The dark line and the light line one row below it read as a groove cut into the panel.
        g.drawHorizontalLine (headerBottom, 6.0f, (float) editorWidth - 6.0f);
        g.setColour (palette::wellEdgeLight);
        g.drawHorizontalLine (headerBottom + 1, 6.0f, (float) editorWidth - 6.0f);
    }

    juce::Rectangle<int> titleBand()
    {
        return { 0, titleBandTop, editorWidth, editorHeight - titleBandTop };
    }

    void drawTitleBandSurface (juce::Graphics& g)
    {
        const auto band = titleBand();

        // A darker gradient than the panel's, so the bottom band reads as a separate strip.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff18191b), 0.0f, (float) band.getY(),
                                                 juce::Colour (0xff0f1011), 0.0f, (float) band.getBottom(), false));
        g.fillRect (band);
        drawBrushedGrain (g, band, 0.025f, 2);

        g.setColour (juce::Colour (0xff55575d));
        // A light line then a black line on the band's top edge give it a bevel against the panel
        // above.
        g.drawHorizontalLine (band.getY(), 0.0f, (float) editorWidth);
        g.setColour (juce::Colours::black);
        g.drawHorizontalLine (band.getY() + 1, 0.0f, (float) editorWidth);
    }

    void drawTitleBand (juce::Graphics& g, const ArtworkFonts& fonts)
    {
        drawTitleBandSurface (g);

        // The title fills the about screen's hot zone, so a click on the
        // name opens the picture behind it.
        const auto zone = aboutHotZone.withTrimmedLeft (22).withTrimmedRight (8);
        // The zone is 22 to 321 across and starts at y 311, so the title occupies rows 315 to 344
        // and the subtitle rows 345 to 355 below it.
        drawProductTitle (g, fonts.bold (25.0f).withHorizontalScale (0.94f), zone.withTrimmedTop (4).withHeight (30));
        drawCaption (g, "stereo plate reverb", zone.withTrimmedTop (34).withHeight (11),
                     fonts.caption (8.5f).withExtraKerningFactor (0.22f), palette::captionDim,
                     juce::Justification::centredLeft);

        // The maker's mark at the right; the link's own area stays empty.
        const auto makerArea = linkBounds.withLeft (linkBounds.getRight() + 10).withRight (editorWidth - 22);
        drawCaption (g, "YIM-Wemora", makerArea, fonts.caption (8.5f).withExtraKerningFactor (0.2f),
                     palette::captionDim, juce::Justification::centredRight);
    }

    void drawScrews (juce::Graphics& g)
    {
        // The corners are mirrored: 588 - 8.5 = 579.5 and 363 - 9.5 = 353.5.
        for (auto centre : { juce::Point<float> (8.5f, 9.5f), juce::Point<float> (579.5f, 9.5f),
                             juce::Point<float> (8.5f, 353.5f), juce::Point<float> (579.5f, 353.5f) })
            drawScrew (g, centre);
    }

    void drawReadoutDisplay (juce::Graphics& g)
    {
        // readoutBounds {20, 3, 180, 20} becomes x 16, width 188, y 4, height 18: four pixels
        // wider on each side and one pixel shorter at top and bottom.
        const auto display = readoutBounds.toFloat().expanded (4.0f, 0.0f).withTrimmedTop (1.0f).withTrimmedBottom (1.0f);
        drawRecessedWell (g, display, 3.0f, palette::displayFill);

        // A faint glass sheen so the empty display still reads as a display.
        g.setColour (juce::Colours::white.withAlpha (0.035f));
        // The sheen covers the top 40 % of the display inside a 2-pixel margin, which is 7.2
        // pixels for an 18-pixel display.
        g.fillRect (display.reduced (2.0f).withHeight (display.getHeight() * 0.4f));
    }

    void drawLampCaptions (juce::Graphics& g, const ArtworkFonts& fonts)
    {
        for (auto& lamp : lamps)
        {
            const auto socket = lampBounds (lamp);
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            // A soft dark socket one pixel larger than the lamp, so the lamp image sits in a
            // shadow.
            g.fillRoundedRectangle (socket.toFloat().expanded (1.0f), 6.0f);

            // The caption ends 6 pixels left of the socket and is right-justified against it; for
            // the lamp at x 455 it spans 305 to 449.
            const juce::Rectangle<int> captionArea (socket.getX() - 150, socket.getY(), 144, socket.getHeight());
            drawCaption (g, lamp.caption, captionArea, fonts.caption (8.5f), palette::caption,
                         juce::Justification::centredRight);
        }
    }

    juce::Rectangle<float> sectionAround (int firstFaderX, int lastFaderX)
    {
        // The well reaches 7 pixels beyond a handle's edge. With the cap centred at x + 35 and the
        // handle 26 wide each side, left = first x + 2 and right = last x + 68, so the reverb well
        // runs from 23 to 339.
        const auto left = (float) (firstFaderX + capWidth / 2 - capHandleHalfWidth - 7);
        const auto right = (float) (lastFaderX + capWidth / 2 + capHandleHalfWidth + 7);
        return { left, (float) sectionTop, right - left, (float) (sectionBottom - sectionTop) };
    }

    /** A section's name at the top of its well, between two hairlines. */
    void drawSectionHeading (juce::Graphics& g, const ArtworkFonts& fonts, juce::Rectangle<float> section,
                             const juce::String& name, juce::Colour colour)
    {
        const auto font = fonts.caption (7.5f).withExtraKerningFactor (0.25f);
        // The width is measured on the upper-case text, and 10 pixels are added to leave a 5-pixel
        // gap on each side of the name.
        const auto textWidth = font.getStringWidthFloat (name.toUpperCase()) + 10.0f;
        const auto row = section.withTrimmedTop (3.0f).withHeight (9.0f).reduced (8.0f, 0.0f);
        const auto lineY = row.getCentreY();

        g.setColour (colour.withAlpha (0.6f));
        // Each hairline runs from one end of the row to the text gap, with length (row width -
        // text width) / 2, so the two lines meet the name symmetrically.
        g.fillRect (juce::Rectangle<float> (row.getX(), lineY, (row.getWidth() - textWidth) / 2.0f, 1.0f));
        g.fillRect (juce::Rectangle<float> (row.getCentreX() + textWidth / 2.0f, lineY,
                                            (row.getWidth() - textWidth) / 2.0f, 1.0f));
        drawCaption (g, name, row.toNearestInt(), font, colour, juce::Justification::centred);
    }

    void drawSections (juce::Graphics& g, const ArtworkFonts& fonts)
    {
        const auto tint = juce::Colour (0xff2b2c30);
        // Faders 0 to 4 form the reverb section and faders 5 and 6 form the mix section, so the
        // indices must follow the faders array.
        const auto reverb = sectionAround (faders[0].x, faders[4].x);
        const auto mix = sectionAround (faders[5].x, faders[6].x);

        drawRecessedWell (g, reverb, 6.0f, tint);
        drawRecessedWell (g, mix, 6.0f, tint);

        // The meter well spans both LED columns (x 508 to 568), is stretched to the same height as
        // the fader wells, and is widened by 10 pixels each side, giving x 498 to 578.
        const auto meterSection = meterLeftColumn.getUnion (meterRightColumn).toFloat()
                                      .withTop ((float) sectionTop).withBottom ((float) sectionBottom)
                                      .expanded (10.0f, 0.0f);
        drawRecessedWell (g, meterSection, 6.0f, tint);

        drawSectionHeading (g, fonts, reverb, "tone and space", palette::captionDim);
        drawSectionHeading (g, fonts, mix, "mix", palette::accent.brighter (0.2f));
    }

    void drawScale (juce::Graphics& g, int centreX)
    {
        for (int step = 0; step <= 10; ++step)
        {
            // capCentreYForValue truncates just as the slider does, so each tick sits under the
            // cap's centre line. Step 3, for example, gives 186 × 0.7 = 130.2, truncated to 130,
            // so y = 39 + 130 + 25 = 194.
            const auto y = (float) capCentreYForValue (step / 10.0);
            const auto isMajor = step % 5 == 0;
            const auto reach = isMajor ? 17.0f : 12.0f;
            const auto x = (float) centreX;

            g.setColour (isMajor ? palette::tickMajor : palette::tick);
            // The ticks stop 6 pixels either side of the centre, leaving a gap for the slot. Major
            // ticks at 0, 5 and 10 reach 17 pixels and the others 12.
            g.fillRect (juce::Rectangle<float> (x - reach, y, reach - 6.0f, 1.0f));
            g.fillRect (juce::Rectangle<float> (x + 6.0f, y, reach - 6.0f, 1.0f));
        }
    }

    void drawSlot (juce::Graphics& g, int centreX)
    {
        // The slot runs from 56 to 259, overrunning the extreme centre lines at 64 and 250 by 8
        // pixels, plus one row at the bottom.
        const auto top = (float) (capCentreYForValue (1.0) - slotOverrun);
        const auto bottom = (float) (capCentreYForValue (0.0) + slotOverrun + 1);
        const juce::Rectangle<float> slot ((float) centreX - 2.5f, top, 6.0f, bottom - top);

        g.setColour (palette::wellEdgeLight);
        // The light copy one pixel lower shows as a lit bottom lip under the dark slot.
        g.fillRoundedRectangle (slot.translated (0.0f, 1.0f), 3.0f);
        g.setColour (palette::slotFill);
        g.fillRoundedRectangle (slot, 3.0f);
    }

    void drawFaderColumns (juce::Graphics& g, const ArtworkFonts& fonts)
    {
        for (auto& fader : faders)
        {
            const auto centreX = faderCentreX (fader);
            drawScale (g, centreX);
            drawSlot (g, centreX);

            // The caption box is 62 pixels wide and centred on the fader's centre line.
            const juce::Rectangle<int> captionArea (centreX - 31, captionTop, 62, captionHeight);
            drawStackedCaption (g, fader.caption, captionArea, fonts.caption (8.5f),
                                fader.isMixFader ? palette::accent.brighter (0.35f) : palette::caption);
        }
    }

    void drawMeterWindow (juce::Graphics& g, const ArtworkFonts& fonts)
    {
        const auto columns = meterLeftColumn.getUnion (meterRightColumn);
        // The dark window is the union of the two columns grown by 5 pixels sideways and 6
        // vertically, giving x 503 to 573 and y 41 to 248.
        drawRecessedWell (g, columns.toFloat().expanded (5.0f, 6.0f), 3.0f, juce::Colour (0xff060607));

        const auto channelFont = fonts.caption (8.0f);
        for (auto [column, name] : { std::pair (meterLeftColumn, "L"), std::pair (meterRightColumn, "R") })
            drawCaption (g, name, column.withY (sectionTop + 1).withHeight (9), channelFont, palette::captionDim,
                         juce::Justification::centred);

        // The height is captionHeight / 2, which integer division makes 9, so the single word sits
        // level with the first line of the fader captions.
        drawCaption (g, "level", columns.withY (captionTop).withHeight (captionHeight / 2), fonts.caption (8.5f),
                     palette::caption, juce::Justification::centred);
    }
} // namespace

juce::Image drawBackground (const ArtworkFonts& fonts, int scale)
{
    // The image starts transparent, but the panel and the title band together cover every pixel,
    // so the result is opaque.
    juce::Image background (juce::Image::ARGB, editorWidth * scale, editorHeight * scale, true);
    juce::Graphics g (background);
    // After this call every drawing step works in design pixels, at any scale.
    drawAtScale (g, scale);

    drawPanel (g);
    drawSections (g, fonts);
    drawFaderColumns (g, fonts);
    drawMeterWindow (g, fonts);
    drawReadoutDisplay (g);
    drawLampCaptions (g, fonts);
    drawTitleBand (g, fonts);
    // The screws are drawn last so that they sit on top of both the panel and the title band.
    drawScrews (g);

    return background;
}

} // namespace lumbra::artwork
