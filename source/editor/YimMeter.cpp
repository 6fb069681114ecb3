#include "YimMeter.h"

#include "PhysicalPixels.h"

#include <YimCore.h>

#include <LogScaled.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace lumbra
{

namespace
{
    constexpr float peakDecayPerTick = 0.01f;
    constexpr float displayFallPerTick = 0.004f;

    /** Each of red, green and blue halved and truncated; alpha kept. */
    juce::Colour halfIntensity (juce::Colour colour)
    {
        return juce::Colour ((juce::uint8) (int) ((float) colour.getRed() * 0.5f),
                             (juce::uint8) (int) ((float) colour.getGreen() * 0.5f),
                             (juce::uint8) (int) ((float) colour.getBlue() * 0.5f),
                             colour.getAlpha());
    }

    /** Each of red, green and blue moved towards white: 255 - (255 - c) / 1.3,
        truncated; alpha kept. */
    juce::Colour highlight (juce::Colour colour)
    {
        const auto lift = [] (juce::uint8 c)
        {
            return (juce::uint8) (int) (255.0f - (float) (255 - c) * 0.7692308f);
        };

        return juce::Colour (lift (colour.getRed()), lift (colour.getGreen()), lift (colour.getBlue()),
                             colour.getAlpha());
    }

    /** Writes a peak back lowered by one tick's decay and held to 0..1. */
    void lowerPeak (std::atomic<float>& peak, float taken) noexcept
    {
        float lowered = taken - peakDecayPerTick;

        if (lowered < 0.0f)
            lowered = 0.0f;

        if (lowered > 1.0f)
            lowered = 1.0f;

        peak.store (lowered, std::memory_order_relaxed);
    }

    /** Expands low levels: 0 stays 0, 1 stays 1, a peak above 1 maps to a
        little more than 1. */
    float toDisplayScale (float peak) noexcept
    {
        return 1.0f - logScaled (1.0f - peak);
    }

    void hold (float& level, float candidate) noexcept
    {
        if (candidate >= level)
            level = candidate;
    }

    void fall (float& level) noexcept
    {
        level -= displayFallPerTick;

        if (level < 0.0f)
            level = 0.0f;
    }
} // namespace

YimMeter::YimMeter (YimCore* ownerFilterToWatch)
    : juce::Component ("YimMeter"),
      ownerFilter (ownerFilterToWatch)
{
    startTimer (timerIntervalMilliseconds);
}

YimMeter::~YimMeter()
{
    stopTimer();
}

int YimMeter::ledWidth() const noexcept
{
    return (int) ((float) meterWidth * 0.5f - (float) ledMargin * 1.5f);
}

int YimMeter::rightColumnX() const noexcept
{
    return (int) (((float) ledMargin * -1.5f + (float) meterWidth * 0.5f) + (float) (2 * ledMargin));
}

void YimMeter::paint (juce::Graphics& g)
{
    drawMeterLeds (g, levelLeft, ledMargin);
    drawMeterLeds (g, levelRight, rightColumnX());
}

void YimMeter::timerCallback()
{
    auto& engine = *ownerFilter->engine;
    auto& peaks = engine.outputPeaks;
    auto& levels = engine.meterLevels;

    // Each peak is read once; the lowered value written back is the one
    // read here, even if the audio thread raised the peak in between.
    const float takenLeft = peaks[0].load (std::memory_order_relaxed);
    const float takenRight = peaks[1].load (std::memory_order_relaxed);

    lowerPeak (peaks[0], takenLeft);
    lowerPeak (peaks[1], takenRight);

    // The values taken before the decay are the ones shown, so a peak above
    // 1 maps a little above 1.
    const float displayLeft = toDisplayScale (takenLeft);
    const float displayRight = toDisplayScale (takenRight);
    levels[0].store (displayLeft, std::memory_order_relaxed);
    levels[1].store (displayRight, std::memory_order_relaxed);

    hold (levelLeft, displayLeft);
    hold (levelRight, displayRight);

    // The repaint happens after this callback, so it shows the levels after
    // their fall.
    fall (levelLeft);
    fall (levelRight);

    const int litLeft = litLedsFor (levelLeft);
    const int litRight = litLedsFor (levelRight);
    repaintChangedLeds (ledMargin, shownLitLeds[0], litLeft);
    repaintChangedLeds (rightColumnX(), shownLitLeds[1], litRight);
    shownLitLeds[0] = litLeft;
    shownLitLeds[1] = litRight;
}

int YimMeter::numSlots() const noexcept
{
    return meterHeight - 4 * ledMargin;
}

int YimMeter::litLedsFor (float level) const noexcept
{
    const int slots = numSlots();

    if (slots <= 0)
        return 0;

    // Truncated toward zero; a product beyond the column lights all of it
    // (and converting it would not be defined for the largest floats).
    const float litProduct = level * (float) slots;
    const int litSlots = litProduct >= (float) slots ? slots
                       : litProduct > 0.0f ? (int) litProduct
                                           : 0;

    // The LED at slot i is lit when i < litSlots.
    return (litSlots + 3) / 4;
}

YimMeter::LedState YimMeter::stateOf (int ledIndex, int litLeds) const noexcept
{
    const int slot = 4 * ledIndex;
    const int slots = numSlots();
    const int yellowThreshold = (int) (0.7f * (float) slots);
    const int redThreshold = (int) (0.96f * (float) slots);

    if (ledIndex >= litLeds)
        return dark;

    if (slot <= yellowThreshold)
        return green;

    return slot > redThreshold ? red : yellow;
}

juce::Rectangle<int> YimMeter::ledBounds (int columnX, int ledIndex) const noexcept
{
    return { columnX, meterHeight - 2 * ledMargin - 4 * ledIndex, ledWidth(), 3 };
}

void YimMeter::repaintChangedLeds (int columnX, int litBefore, int litNow)
{
    if (litBefore == litNow)
        return;

    const int lowest = std::min (litBefore, litNow);
    const int highest = std::max (litBefore, litNow) - 1;
    repaint (ledBounds (columnX, lowest).getUnion (ledBounds (columnX, highest)));
}

void YimMeter::drawMeterLeds (juce::Graphics& g, float level, int x)
{
    const int slots = numSlots();

    if (slots <= 0)
        return;

    prepareLedImages (physicalPixels::scaleOf (g));

    const int litLeds = litLedsFor (level);

    for (int ledIndex = 0; 4 * ledIndex < slots; ++ledIndex)
    {
        const auto bounds = ledBounds (x, ledIndex);

        if (g.clipRegionIntersects (bounds))
            drawLedImage (g, stateOf (ledIndex, litLeds), bounds.getPosition());
    }
}

void YimMeter::prepareLedImages (float scale)
{
    if (scale == ledImageScale || ! (scale > 0.0f))
        return;

    ledImageScale = scale;

    // The LED's bars are laid on whole physical pixels: at 125 % or 150 %
    // a bar of one logical pixel is one or two physical rows of full colour
    // rather than a smear over a partly covered row.  At whole scales this
    // is exactly the LED drawn by drawGlowLed and drawDarkLed, enlarged.
    const auto snapped = [scale] (int x, int y, int w, int h)
    {
        const auto at = [scale] (int v) { return juce::roundToInt ((float) v * scale); };
        return juce::Rectangle<int> (at (x), at (y), juce::jmax (1, at (x + w) - at (x)), juce::jmax (1, at (y + h) - at (y)));
    };

    const int width = ledWidth();
    const auto bar = snapped (0, 0, width, 3);
    const auto line = snapped (2, 1, width - 4, 1);
    const auto shine = snapped (3, 1, 3, 1);
    const juce::Colour colours[] { offColour, greenColour, yellowColour, redColour };

    for (int state = 0; state < numLedStates; ++state)
    {
        const auto colour = colours[state];
        juce::Image image (juce::Image::ARGB, juce::jmax (1, bar.getWidth()), juce::jmax (1, bar.getHeight()), true);
        juce::Graphics ig (image);

        ig.setColour (halfIntensity (colour));
        ig.fillRect (bar);
        ig.setColour (colour);
        ig.fillRect (line);

        if (state != dark)
        {
            ig.setColour (highlight (colour));
            ig.fillRect (shine);
        }

        ledImages[state] = image;
    }
}

void YimMeter::drawLedImage (juce::Graphics& g, LedState state, juce::Point<int> position) const
{
    // The image holds the LED at the physical resolution.
    physicalPixels::drawUnscaled (g, ledImages[state], ledImageScale, position);
}

void YimMeter::drawDarkLed (juce::Graphics& g, int x, int y)
{
    const int width = ledWidth();

    g.setColour (halfIntensity (offColour));
    g.fillRect (x, y, width, 3);
    g.setColour (offColour);
    g.fillRect (x + 2, y + 1, width - 4, 1);
}

void YimMeter::drawGlowLed (juce::Graphics& g, int x, int y, juce::Colour colour)
{
    const int width = ledWidth();

    g.setColour (halfIntensity (colour));
    g.fillRect (x, y, width, 3);

    g.setColour (colour);
    g.fillRect (x + 2, y + 1, width - 4, 1);

    g.setColour (highlight (colour));
    g.fillRect (x + 3, y + 1, 3, 1);
}

} // namespace lumbra
