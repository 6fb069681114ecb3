/*
 * Paints the about panel into an image: a signal-flow diagram of one reverb channel in an upper
 * recessed well, and a credits block in a lower well, over a brushed gradient backdrop.
 * drawAboutImage makes a transparent ARGB image of the layout's about size times scale and calls
 * drawAtScale before any painting. Every coordinate here is in unscaled panel units. It then
 * paints the backdrop, heading, diagram and credits in that order, so each well lies over the
 * backdrop. The diagram's places are fixed constants around one signal row; the stage functions
 * share them, so wires end exactly at block, node and junction edges. Small primitives for wires,
 * junctions, blocks, nodes and gain triangles keep every part drawn the same way.
 */
#include "AboutArt.h"

#include "EditorLayout.h"
#include "PanelDrawing.h"

namespace lumbra::artwork
{

namespace
{
    using Point = juce::Point<float>;
    using Box = juce::Rectangle<float>;

    // Also passed to drawArrow as the thickness of an arrow's line.
    constexpr float wireThickness = 1.3f;

    // The main signal row of the diagram and the places along it.
    constexpr float rowY = 128.0f;
    // The input junction, where the dry line leaves; the incoming wire starts 3 units to its left.
    constexpr float inputX = 30.0f;
    // The column where the equalised signal fans out to the delay lines and the branch.
    constexpr float splitX = 190.0f;
    // The column where all five paths are collected before the sum.
    constexpr float collectorX = 334.0f;
    // The tap after the series all-passes, where both the feedback loop and the output path leave.
    constexpr float tapX = 472.0f;
    constexpr float dryLineY = 48.0f;
    constexpr float feedbackLineY = 222.0f;
    // The sum sits 16 units right of the collector, so the arrow into it runs from 334 to 341.5,
    // its left edge.
    const Point networkSum { 350.0f, rowY };
    const Point outputMix { 544.0f, rowY };
    constexpr float nodeRadius = 8.5f;

    const juce::String times = juce::String::charToString (0xd7);

    // Row blocks are 36 high from y 110, so they are centred on rowY 128. The two branch boxes sit
    // lower, at y 174 with height 28, centre 188.
    const Box preDelayBox { 46.0f, 110.0f, 60.0f, 36.0f };
    const Box equaliserBox { 116.0f, 110.0f, 64.0f, 36.0f };
    const Box inverseAllpassBox { 202.0f, 174.0f, 60.0f, 28.0f };
    const Box branchAllpassBox { 268.0f, 174.0f, 46.0f, 28.0f };
    const Box seriesFrame { 366.0f, 110.0f, 98.0f, 36.0f };
    const Box widthBox { 480.0f, 110.0f, 48.0f, 36.0f };

    // Stacked with a pitch of 24 and a height of 20, leaving gaps of 4. Index 0 spans y 62 to 82
    // (centre 72) and index 3 spans 134 to 154 (centre 144).
    Box combBox (int index)
    {
        return { 202.0f, 62.0f + 24.0f * (float) index, 106.0f, 20.0f };
    }

    // Five 14-wide boxes at a pitch of 18 inside the frame. Index 0 starts at x 372 and index 4
    // ends at 458, within the frame's right edge at 464; each is 18 high and centred on rowY.
    Box seriesAllpassBox (int index)
    {
        return { seriesFrame.getX() + 6.0f + 18.0f * (float) index, rowY - 9.0f, 14.0f, 18.0f };
    }

    //==============================================================================
    void drawWire (juce::Graphics& g, std::initializer_list<Point> points, bool withArrow)
    {
        // points needs at least two entries; for an arrow its last two must differ, since their
        // distance is a divisor below.
        juce::Path wire;
        auto point = points.begin();
        wire.startNewSubPath (*point);

        while (++point != points.end())
            wire.lineTo (*point);

        g.setColour (palette::wire);
        g.strokePath (wire, juce::PathStrokeType (wireThickness));

        if (withArrow)
        {
            const auto tip = *(points.end() - 1);
            const auto from = *(points.end() - 2);
            // A unit vector along the last leg. For example, (27,128) to (46,128) gives (1,0), so
            // the arrow is drawn from (39,128) to the tip with a 6-wide, 7-long head.
            const auto direction = (tip - from) / tip.getDistanceFrom (from);
            g.drawArrow ({ tip - direction * 7.0f, tip }, wireThickness, 6.0f, 7.0f);
        }
    }

    void drawJunction (juce::Graphics& g, Point centre)
    {
        g.setColour (palette::wire);
        // A 5-unit dot marking where wires branch.
        g.fillEllipse (Box (5.0f, 5.0f).withCentre (centre));
    }

    /** The small wave that marks a modulated delay, drawn with its left end at the given point. */
    void drawModulationMark (juce::Graphics& g, Point start)
    {
        juce::Path wave;

        // 21 points 0.5 apart make one 10-unit-wide sine period with an amplitude of 2.2. y is
        // subtracted because screen y grows downwards, so the wave rises first.
        for (int step = 0; step <= 20; ++step)
        {
            const auto x = start.x + (float) step * 0.5f;
            const auto y = start.y - 2.2f * std::sin ((float) step / 20.0f * juce::MathConstants<float>::twoPi);
            step == 0 ? wave.startNewSubPath (x, y) : wave.lineTo (x, y);
        }

        g.setColour (palette::accent.brighter (0.3f));
        g.strokePath (wave, juce::PathStrokeType (1.2f));
    }

    void drawBlock (juce::Graphics& g, const ArtworkFonts& fonts, Box box,
                    const juce::String& title, const juce::String& detail, bool modulated)
    {
        // A shadow offset 1 right and 2 down, then the fill and the edge over it.
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.fillRoundedRectangle (box.translated (1.0f, 2.0f), 3.0f);
        g.setColour (palette::blockFill);
        g.fillRoundedRectangle (box, 3.0f);
        g.setColour (palette::blockEdge);
        g.drawRoundedRectangle (box, 3.0f, 1.0f);

        // Integer text area inset by 2 horizontally and 1 vertically.
        auto textArea = box.toNearestInt().reduced (2, 1);

        if (detail.isEmpty())
        {
            drawCaption (g, title, textArea, fonts.caption (8.0f), palette::caption, juce::Justification::centred);
        }
        else
        {
            // The title goes in the top half aligned to its bottom, and the detail goes in the
            // rest aligned to its top, so the two lines meet at the middle. For the pre-delay box,
            // textArea is 56 x 34 from (48,111) and the top half is 17 high.
            const auto top = textArea.removeFromTop (textArea.getHeight() / 2);
            drawCaption (g, title, top.withTrimmedTop (2), fonts.caption (8.0f), palette::caption,
                         juce::Justification::centredBottom);
            g.setFont (fonts.regular (8.5f));
            g.setColour (palette::captionDim);
            g.drawText (detail, textArea.withTrimmedTop (1), juce::Justification::centredTop, false);
        }

        // The mark sits at the right of the last line of text, clear of the title.
        if (modulated)
        {
            // With a detail line, 72% down the box: y 135.92 for a 36-high box at 110. The wave
            // then runs from 14 to 4 units inside the right edge.
            const auto markY = detail.isEmpty() ? box.getCentreY() : box.getY() + box.getHeight() * 0.72f;
            drawModulationMark (g, { box.getRight() - 14.0f, markY });
        }
    }

    void drawNode (juce::Graphics& g, const ArtworkFonts& fonts, Point centre, const juce::String& symbol)
    {
        // A circle 17 across, so wires that stop nodeRadius short of a centre meet its edge.
        const auto circle = Box (2.0f * nodeRadius, 2.0f * nodeRadius).withCentre (centre);
        g.setColour (palette::blockFill);
        g.fillEllipse (circle);
        g.setColour (palette::blockEdge);
        g.drawEllipse (circle, 1.0f);
        g.setColour (palette::caption);
        g.setFont (fonts.bold (11.0f));
        g.drawText (symbol, circle.translated (0.0f, -0.5f), juce::Justification::centred, false);
    }

    void drawGainTriangle (juce::Graphics& g, Point tip, float size, bool pointsLeft)
    {
        // The back edge lies size behind the tip and spans 1.2 x size. For example, the feedback
        // gain has its tip at x 404 and size 11, so the back is at 415, pointing left along the
        // loop's right-to-left flow.
        const auto back = pointsLeft ? tip.x + size : tip.x - size;
        juce::Path triangle;
        triangle.addTriangle (tip, { back, tip.y - size * 0.6f }, { back, tip.y + size * 0.6f });
        g.setColour (palette::blockFill);
        g.fillPath (triangle);
        g.setColour (palette::blockEdge);
        g.strokePath (triangle, juce::PathStrokeType (1.0f));
    }

    void drawNote (juce::Graphics& g, const ArtworkFonts& fonts, const juce::String& text, Box area,
                   juce::Justification justification)
    {
        g.setFont (fonts.regular (8.5f));
        g.setColour (palette::captionDim);
        g.drawText (text, area, justification, false);
    }

    //==============================================================================
    void drawInputStage (juce::Graphics& g, const ArtworkFonts& fonts)
    {
        drawCaption (g, "in", Box (11.0f, rowY - 8.0f, 14.0f, 16.0f).toNearestInt(), fonts.caption (9.0f),
                     palette::caption, juce::Justification::centred);
        drawWire (g, { { inputX - 3.0f, rowY }, { preDelayBox.getX(), rowY } }, true);
        drawWire (g, { { preDelayBox.getRight(), rowY }, { equaliserBox.getX(), rowY } }, true);
        // No arrow, since this wire ends at the split junction rather than a block.
        drawWire (g, { { equaliserBox.getRight(), rowY }, { splitX, rowY } }, false);
        drawJunction (g, { inputX, rowY });

        drawBlock (g, fonts, preDelayBox, "pre-delay", "0 - 1000 ms", false);
        drawBlock (g, fonts, equaliserBox, "shelf eq", "low / high", false);
    }

    void drawNetwork (juce::Graphics& g, const ArtworkFonts& fonts)
    {
        const auto combCentre = [] (int i) { return combBox (i).getCentreY(); };
        const auto branchY = inverseAllpassBox.getCentreY();

        // Fan-out from the equaliser to the four delay lines and the branch.
        drawWire (g, { { splitX, combCentre (0) }, { splitX, branchY } }, false);
        drawJunction (g, { splitX, rowY });

        for (int i = 0; i < 4; ++i)
        {
            drawWire (g, { { splitX, combCentre (i) }, { combBox (i).getX(), combCentre (i) } }, true);
            drawWire (g, { { combBox (i).getRight(), combCentre (i) }, { collectorX, combCentre (i) } }, false);
            // No detail, so the title is centred in one line with the wave mark at the box's
            // vertical centre.
            drawBlock (g, fonts, combBox (i), "delay line " + juce::String (i + 1), {}, true);
        }

        drawWire (g, { { splitX, branchY }, { inverseAllpassBox.getX(), branchY } }, true);
        drawWire (g, { { inverseAllpassBox.getRight(), branchY }, { branchAllpassBox.getX(), branchY } }, true);
        drawWire (g, { { branchAllpassBox.getRight(), branchY }, { collectorX, branchY } }, false);
        drawBlock (g, fonts, inverseAllpassBox, "inv. ap", "90 ms", true);
        drawBlock (g, fonts, branchAllpassBox, "all-pass", "91 ms", false);

        // Tip at x 330 pointing right with its back at 321, in the gap between the branch all-pass
        // (ending at 314) and the collector. Its note sits just above it.
        const Point branchGainTip { collectorX - 4.0f, branchY };
        drawGainTriangle (g, branchGainTip, 9.0f, false);
        drawNote (g, fonts, "0.4", Box (branchGainTip.x - 16.0f, branchY - 19.0f, 16.0f, 10.0f),
                  juce::Justification::centred);

        // The five inputs meet on one collector that feeds the sum.
        drawWire (g, { { collectorX, combCentre (0) }, { collectorX, branchY } }, false);
        drawWire (g, { { collectorX, rowY }, { networkSum.x - nodeRadius, rowY } }, true);
        drawNode (g, fonts, networkSum, "+");

        // Placed 12 above the first delay line and widened 20 each way so the text fits past the
        // box.
        drawNote (g, fonts, "four modulated delay lines",
                  combBox (0).withY (combBox (0).getY() - 12.0f).withHeight (10.0f).expanded (20.0f, 0.0f),
                  juce::Justification::centred);
    }

    void drawSeriesAllpasses (juce::Graphics& g, const ArtworkFonts& fonts)
    {
        // From the sum's right edge (358.5) into the frame's left edge at 366.
        drawWire (g, { { networkSum.x + nodeRadius, rowY }, { seriesFrame.getX(), rowY } }, true);

        // An unfilled frame with a faded edge, so it groups the five boxes without reading as a
        // block.
        g.setColour (palette::blockEdge.withAlpha (0.6f));
        g.drawRoundedRectangle (seriesFrame, 4.0f, 1.0f);

        for (int i = 0; i < 5; ++i)
        {
            const auto box = seriesAllpassBox (i);

            // Only the first four boxes link to a right neighbour.
            if (i < 4)
                drawWire (g, { { box.getRight(), rowY }, { seriesAllpassBox (i + 1).getX(), rowY } }, false);

            g.setColour (palette::blockFill);
            g.fillRoundedRectangle (box, 2.0f);
            g.setColour (palette::blockEdge);
            g.drawRoundedRectangle (box, 2.0f, 1.0f);
            drawCaption (g, "ap", box.toNearestInt(), fonts.caption (7.0f), palette::caption,
                         juce::Justification::centred);
        }

        // A caption placed 13 above the frame and widened 12 each side; its delay range sits just
        // below the frame.
        drawCaption (g, "5 all-passes in series", seriesFrame.withY (seriesFrame.getY() - 13.0f).withHeight (11.0f)
                                                        .expanded (12.0f, 0.0f).toNearestInt(),
                     fonts.caption (7.5f), palette::caption, juce::Justification::centred);
        drawNote (g, fonts, "11 - 20 ms", seriesFrame.withY (seriesFrame.getBottom() + 2.0f).withHeight (10.0f),
                  juce::Justification::centred);
    }

    void drawFeedbackLoop (juce::Graphics& g, const ArtworkFonts& fonts)
    {
        drawWire (g, { { seriesFrame.getRight(), rowY }, { tapX, rowY } }, false);
        drawJunction (g, { tapX, rowY });
        // Runs down from the tap to y 222, left to the sum's column, and up to the node's bottom
        // edge at 136.5, with an upward arrow into the sum.
        drawWire (g, { { tapX, rowY }, { tapX, feedbackLineY }, { networkSum.x, feedbackLineY },
                       { networkSum.x, rowY + nodeRadius } }, true);

        const Point gainTip { 404.0f, feedbackLineY };
        drawGainTriangle (g, gainTip, 11.0f, true);
        // Placed 19 above the loop line, over the gain triangle.
        drawNote (g, fonts, "0.15 " + times + " previous output", Box (360.0f, feedbackLineY - 19.0f, 110.0f, 10.0f),
                  juce::Justification::centred);
    }

    void drawOutputStage (juce::Graphics& g, const ArtworkFonts& fonts)
    {
        drawWire (g, { { tapX, rowY }, { widthBox.getX(), rowY } }, true);
        drawBlock (g, fonts, widthBox, "width", times + " wet", false);
        // From the width box's right edge (528) to the output node's left edge (535.5).
        drawWire (g, { { widthBox.getRight(), rowY }, { outputMix.x - nodeRadius, rowY } }, true);

        // The dry signal leaves before the pre-delay and joins at the end.
        drawWire (g, { { inputX, rowY }, { inputX, dryLineY }, { outputMix.x, dryLineY },
                       { outputMix.x, rowY - nodeRadius } }, true);
        // Right-justified to end at x 530, short of the dry line's drop at x 544.
        drawNote (g, fonts, "dry " + times + " level (smoothed)", Box (380.0f, dryLineY - 12.0f, 150.0f, 10.0f),
                  juce::Justification::centredRight);

        drawNode (g, fonts, outputMix, "+");
        // Ends at 578, the right edge of the diagram well (8 + 570).
        drawWire (g, { { outputMix.x + nodeRadius, rowY }, { 578.0f, rowY } }, true);
        drawCaption (g, "out", Box (552.0f, rowY - 20.0f, 26.0f, 11.0f).toNearestInt(), fonts.caption (9.0f),
                     palette::caption, juce::Justification::centred);
    }

    /** What the stereo input lamp changes, in the free corner under the input stage. */
    void drawInputModeNote (juce::Graphics& g, const ArtworkFonts& fonts)
    {
        // In the left column below the input blocks, which end at y 146, and above the bottom
        // legend.
        drawCaption (g, "stereo input processing", { 20, 176, 170, 11 }, fonts.caption (7.5f), palette::caption,
                     juce::Justification::centredLeft);
        drawNote (g, fonts, "on: each side feeds its own network", { 20.0f, 189.0f, 170.0f, 11.0f },
                  juce::Justification::centredLeft);
        drawNote (g, fonts, "off: summed inputs feed both sides", { 20.0f, 200.0f, 170.0f, 11.0f },
                  juce::Justification::centredLeft);
    }

    //==============================================================================
    void drawBackdrop (juce::Graphics& g)
    {
        using namespace layout;
        // A vertical gradient over the full about height, from the top colour to the bottom one.
        g.setGradientFill (juce::ColourGradient (palette::panelTop, 0.0f, 0.0f,
                                                 palette::panelBottom, 0.0f, (float) aboutHeight, false));
        g.fillAll();
        drawBrushedGrain (g, { 0, 0, aboutWidth, aboutHeight }, 0.03f, 3);
        g.setColour (juce::Colours::black);
        // A one-unit black border round the whole panel.
        g.drawRect (0, 0, aboutWidth, aboutHeight, 1);
    }

    void drawHeading (juce::Graphics& g, const ArtworkFonts& fonts)
    {
        // The heading row spans y 8 to 22, above the diagram well, which starts at 28.
        drawCaption (g, "signal flow", { 14, 8, 200, 14 }, fonts.caption (10.0f).withExtraKerningFactor (0.2f),
                     palette::caption, juce::Justification::centredLeft);
        drawNote (g, fonts, "one channel shown; the other is built the same way", { 130.0f, 9.0f, 300.0f, 12.0f },
                  juce::Justification::centredLeft);
        drawCaption (g, "click to close", { 430, 8, 142, 14 }, fonts.caption (8.0f), palette::accent.brighter (0.3f),
                     juce::Justification::centredRight);
    }

    void drawDiagram (juce::Graphics& g, const ArtworkFonts& fonts)
    {
        // The diagram well spans x 8 to 578 and y 28 to 260; the credits well starts 8 units below
        // it.
        drawRecessedWell (g, { 8.0f, 28.0f, 570.0f, 232.0f }, 6.0f, juce::Colour (0xff202125));

        drawInputStage (g, fonts);
        drawNetwork (g, fonts);
        drawSeriesAllpasses (g, fonts);
        drawFeedbackLoop (g, fonts);
        drawOutputStage (g, fonts);

        // A legend at the well's lower left: the wave mark, with its meaning 16 units to the
        // right.
        drawModulationMark (g, { 18.0f, 245.0f });
        drawNote (g, fonts, "modulated delay time", { 34.0f, 239.0f, 200.0f, 12.0f }, juce::Justification::centredLeft);
        drawInputModeNote (g, fonts);
    }

    void drawCredits (juce::Graphics& g, const ArtworkFonts& fonts)
    {
        const juce::Rectangle<float> block { 8.0f, 268.0f, 570.0f, 86.0f };
        drawRecessedWell (g, block, 6.0f, juce::Colour (0xff17181b));

        drawProductTitle (g, fonts.bold (28.0f).withHorizontalScale (0.94f), { 24, 278, 300, 34 });

        drawCaption (g, "stereo plate reverb", { 24, 314, 300, 12 },
                     fonts.caption (9.0f).withExtraKerningFactor (0.22f), palette::caption,
                     juce::Justification::centredLeft);
        drawCaption (g, "version 2.3.0", { 24, 329, 300, 12 }, fonts.caption (9.0f).withExtraKerningFactor (0.22f),
                     palette::captionDim, juce::Justification::centredLeft);

        // A one-unit divider at x 330 between the title column and the right-hand column.
        g.setColour (palette::wellEdgeLight);
        g.fillRect (330, 282, 1, 58);

        drawCaption (g, "YIM-Wemora", { 346, 280, 220, 14 }, fonts.caption (10.0f).withExtraKerningFactor (0.15f),
                     palette::caption, juce::Justification::centredLeft);
        drawNote (g, fonts, "Panel lettering: glyphs of DejaVu Sans,", { 346.0f, 302.0f, 224.0f, 11.0f },
                  juce::Justification::centredLeft);
        drawNote (g, fonts, "under the Bitstream Vera font licence.", { 346.0f, 314.0f, 224.0f, 11.0f },
                  juce::Justification::centredLeft);
    }
} // namespace

juce::Image drawAboutImage (const ArtworkFonts& fonts, int scale)
{
    // For scale 2 each side is doubled; true clears the image to transparent.
    juce::Image about (juce::Image::ARGB, layout::aboutWidth * scale, layout::aboutHeight * scale, true);
    juce::Graphics g (about);
    drawAtScale (g, scale);

    drawBackdrop (g);
    drawHeading (g, fonts);
    drawDiagram (g, fonts);
    drawCredits (g, fonts);

    return about;
}

} // namespace lumbra::artwork
