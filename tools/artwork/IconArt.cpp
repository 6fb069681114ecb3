#include "IconArt.h"

#include "ArtworkStyle.h"

#include <cmath>

namespace lumbra::artwork
{

namespace
{
    /*  Everything is laid out on a unit square and scaled to the size, so
        that every size shows the same picture; the smallest ones simply
        lose the fine lines to antialiasing.  */
    juce::Rectangle<float> unitArea (float size, float x, float y, float w, float h)
    {
        return { x * size, y * size, w * size, h * size };
    }

    void drawBase (juce::Graphics& g, float size)
    {
        const auto area = unitArea (size, 0.03f, 0.03f, 0.94f, 0.94f);
        const auto corner = 0.18f * size;

        g.setGradientFill (juce::ColourGradient (palette::panelTop, 0.0f, area.getY(),
                                                 palette::panelBottom, 0.0f, area.getBottom(), false));
        g.fillRoundedRectangle (area, corner);

        g.setColour (palette::wellEdgeDark);
        g.drawRoundedRectangle (area, corner, juce::jmax (1.0f, 0.02f * size));
    }

    void drawPlate (juce::Graphics& g, float size)
    {
        const auto plate = unitArea (size, 0.2f, 0.2f, 0.6f, 0.38f);

        // The wires it hangs from, to the top corners of the square.
        g.setColour (palette::wire);
        const auto wireWidth = juce::jmax (0.6f, 0.015f * size);
        g.drawLine (0.14f * size, 0.1f * size, plate.getX() + 0.03f * size, plate.getY(), wireWidth);
        g.drawLine (0.86f * size, 0.1f * size, plate.getRight() - 0.03f * size, plate.getY(), wireWidth);

        // Brushed steel, lit from the upper left.
        juce::ColourGradient steel (juce::Colour (0xffeceae4), plate.getX(), plate.getY(),
                                    juce::Colour (0xff8e9096), plate.getRight(), plate.getBottom(), false);
        steel.addColour (0.55, juce::Colour (0xffc4c3be));
        g.setGradientFill (steel);
        g.fillRect (plate);

        g.setColour (palette::blockEdge.darker (0.6f));
        g.drawRect (plate, juce::jmax (0.5f, 0.01f * size));
    }

    /** A sine that dies away, as the plate's ring does. */
    void drawDecayingWave (juce::Graphics& g, float size)
    {
        constexpr int steps = 96;
        constexpr float cycles = 5.0f;
        constexpr float decay = 3.2f;

        const auto left = 0.14f * size;
        const auto width = 0.72f * size;
        const auto centreY = 0.76f * size;
        const auto amplitude = 0.11f * size;

        juce::Path wave;

        for (int i = 0; i <= steps; ++i)
        {
            const auto t = (float) i / (float) steps;
            const auto y = centreY - amplitude * std::exp (-decay * t) * std::sin (juce::MathConstants<float>::twoPi * cycles * t);

            if (i == 0)
                wave.startNewSubPath (left, y);
            else
                wave.lineTo (left + t * width, y);
        }

        g.setColour (palette::accent);
        g.strokePath (wave, juce::PathStrokeType (juce::jmax (1.0f, 0.035f * size), juce::PathStrokeType::curved,
                                                  juce::PathStrokeType::rounded));
    }
} // namespace

juce::Image drawApplicationIcon (int size)
{
    juce::Image icon (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
    juce::Graphics g (icon);
    const auto scale = (float) size;

    drawBase (g, scale);
    drawPlate (g, scale);
    drawDecayingWave (g, scale);
    return icon;
}

} // namespace lumbra::artwork
