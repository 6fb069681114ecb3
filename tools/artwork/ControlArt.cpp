/*
 * Draws the two control images the editor lays over the panel: a fader cap in one of two finishes
 * and a two-frame lamp strip. Each image is sized from the layout constants and multiplied by the
 * scale, and drawAtScale lets every shape be placed in design pixels. Within each image the later
 * strokes cover the earlier ones, so the order of the drawing steps inside drawFaderCap and
 * drawLamp decides the look.
 */
#include "ControlArt.h"

#include "ArtworkStyle.h"
#include "EditorLayout.h"

namespace lumbra::artwork
{

namespace
{
    struct CapColours
    {
        // These are the shading stops from the top to the bottom of the handle, then the rim
        // colour and the centre-line colour.
        juce::Colour top, ridge, belowRidge, bottom, outline, centreLine;
    };

    CapColours coloursFor (CapFinish finish)
    {
        // Any finish other than red gets the grey colours.
        if (finish == CapFinish::red)
            return { juce::Colour (0xffef6a60), juce::Colour (0xffc53128), juce::Colour (0xffa2241c),
                     juce::Colour (0xff5e0f0a), juce::Colour (0xff2a0604), juce::Colour (0xfffaf6ee) };

        return { juce::Colour (0xffe6e7e9), juce::Colour (0xffa9abaf), juce::Colour (0xff8d8f94),
                 juce::Colour (0xff4f5156), juce::Colour (0xff17181a), juce::Colour (0xff111214) };
    }

    juce::Rectangle<float> capBody()
    {
        using namespace layout;
        const auto centreX = (float) capWidth / 2.0f;
        const auto halfHeight = 18.0f;
        const auto centreY = (float) capCentreRow + 0.5f;

        // The handle spans x 9 to 61 and y 7.5 to 43.5. It is centred across the 70-pixel image
        // and vertically on the middle of row 25, which leaves room for the drop shadow.
        return { centreX - (float) capHandleHalfWidth, centreY - halfHeight,
                 2.0f * (float) capHandleHalfWidth, 2.0f * halfHeight };
    }

    /*  The handle is lit from above: the upper face catches the light and
        falls off towards the ridge in the middle, the lower face lies in
        its own shadow.  A hard step at the ridge gives the cap its edge.  */
    juce::ColourGradient capShading (const CapColours& colours, juce::Rectangle<float> body)
    {
        juce::ColourGradient shading (colours.top, 0.0f, body.getY(),
                                      colours.bottom, 0.0f, body.getBottom(), false);
        // The ridge's fraction of the body height is (25.5 - 7.5) / 36 = 0.5, so the stops at 0.48
        // and 0.52 make an almost hard step exactly at the centre row.
        const auto ridge = ((float) layout::capCentreRow + 0.5f - body.getY()) / body.getHeight();
        shading.addColour (ridge - 0.02, colours.ridge);
        shading.addColour (ridge + 0.02, colours.belowRidge);
        return shading;
    }

    void drawGripLines (juce::Graphics& g, juce::Rectangle<float> body)
    {
        const auto left = body.getX() + 5.0f;
        const auto right = body.getRight() - 5.0f;
        const auto centreY = (float) layout::capCentreRow + 0.5f;

        for (auto distance : { 6.0f, 10.0f, 14.0f })
        {
            for (auto side : { -1.0f, 1.0f })
            {
                // With a centre of 25.5, the truncated rows are 19, 15 and 11 above and 31, 35 and
                // 39 below. Each pair has a dark row with a light row under it, so the grooves
                // look cut into the handle.
                const auto y = centreY + side * distance;
                g.setColour (juce::Colours::black.withAlpha (0.22f));
                g.drawHorizontalLine ((int) y, left, right);
                g.setColour (juce::Colours::white.withAlpha (0.14f));
                g.drawHorizontalLine ((int) y + 1, left, right);
            }
        }
    }

    void drawCentreLine (juce::Graphics& g, juce::Rectangle<float> body, juce::Colour colour)
    {
        const auto row = (float) layout::capCentreRow;
        g.setColour (colour);
        // The coloured row is the one that marks the value, and the faint black row under it sets
        // the line off. Both are inset one pixel from the handle's sides.
        g.fillRect (juce::Rectangle<float> (body.getX() + 1.0f, row, body.getWidth() - 2.0f, 1.0f));
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillRect (juce::Rectangle<float> (body.getX() + 1.0f, row + 1.0f, body.getWidth() - 2.0f, 1.0f));
    }

    void drawLamp (juce::Graphics& g, juce::Rectangle<int> frame, bool lit)
    {
        g.saveState();
        // The clip keeps the lit lamp's halo and the bezel's anti-aliased edge inside this frame,
        // so neither bleeds into the other frame of the strip; restoreState undoes the clip.
        g.reduceClipRegion (frame);

        // Shrinking by half a pixel keeps the 1-pixel bezel stroke inside the frame.
        const auto bezel = frame.toFloat().reduced (0.5f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff5b5d63), 0.0f, bezel.getY(),
                                                 juce::Colour (0xff1a1b1e), 0.0f, bezel.getBottom(), false));
        g.fillRoundedRectangle (bezel, 5.0f);
        g.setColour (juce::Colour (0xff050506));
        g.drawRoundedRectangle (bezel, 5.0f, 1.0f);

        // In a 34 x 19 frame the lens is 26 x 11.
        const auto lens = frame.toFloat().reduced (4.0f, 4.0f);

        if (lit)
        {
            g.setColour (palette::accent.withAlpha (0.45f));
            g.fillRoundedRectangle (lens.expanded (1.5f), 4.5f);

            // This is a radial gradient, bright just above the lens centre and fading to the deep
            // red at the lower-left corner, with a mid stop at 0.45.
            juce::ColourGradient glow (juce::Colour (0xffffb2a2), lens.getCentreX(), lens.getCentreY() - 1.0f,
                                       juce::Colour (0xffc2160c), lens.getX(), lens.getBottom(), true);
            glow.addColour (0.45, juce::Colour (0xffff4230));
            g.setGradientFill (glow);
        }
        else
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4a1512), 0.0f, lens.getY(),
                                                     juce::Colour (0xff1d0605), 0.0f, lens.getBottom(), false));
        }

        // This fills the lens with whichever gradient the branch above chose.
        g.fillRoundedRectangle (lens, 3.5f);
        g.setColour (juce::Colours::black.withAlpha (0.8f));
        g.drawRoundedRectangle (lens, 3.5f, 1.0f);

        // The specular highlight of the lens cover, stronger when lit.
        const auto shine = lens.reduced (3.0f, 1.5f).withHeight (3.0f);
        g.setColour (juce::Colours::white.withAlpha (lit ? 0.55f : 0.18f));
        g.fillRoundedRectangle (shine, 1.5f);

        g.restoreState();
    }
} // namespace

juce::Image drawFaderCap (CapFinish finish, int scale)
{
    juce::Image cap (juce::Image::ARGB, layout::capWidth * scale, layout::capHeight * scale, true);
    juce::Graphics g (cap);
    drawAtScale (g, scale);

    const auto colours = coloursFor (finish);
    const auto body = capBody();

    juce::Path outline;
    outline.addRoundedRectangle (body, 5.0f);
    // The shadow goes down first, offset 3 pixels downwards, so the handle painted next covers all
    // of it except the edge below and around it.
    juce::DropShadow (juce::Colours::black.withAlpha (0.75f), 6, { 0, 3 }).drawForPath (g, outline);

    g.setGradientFill (capShading (colours, body));
    g.fillPath (outline);

    drawGripLines (g, body);
    drawCentreLine (g, body, colours.centreLine);

    // A bright lip along the top edge and a dark rim all round.
    g.setColour (juce::Colours::white.withAlpha (0.45f));
    g.drawHorizontalLine ((int) body.getY() + 1, body.getX() + 4.0f, body.getRight() - 4.0f);
    g.setColour (colours.outline);
    // The rim is stroked last so that it outlines everything drawn inside the handle.
    g.strokePath (outline, juce::PathStrokeType (1.0f));

    return cap;
}

juce::Image drawLampStrip (int scale)
{
    using namespace layout;
    juce::Image strip (juce::Image::ARGB, lampWidth * scale, lampStripHeight * scale, true);
    juce::Graphics g (strip);
    drawAtScale (g, scale);

    // The unlit frame occupies rows 0 to 18 and the lit frame rows 19 to 37. The editor relies on
    // this order when it picks a frame.
    drawLamp (g, { 0, 0, lampWidth, lampFrameHeight }, false);
    drawLamp (g, { 0, lampFrameHeight, lampWidth, lampFrameHeight }, true);

    return strip;
}

} // namespace lumbra::artwork
