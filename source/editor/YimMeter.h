#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace lumbra
{

class YimCore;

/** The editor's stereo output meter: two columns of 49 LED bars, green,
    yellow and red from the bottom up.

    Every 30 ms it takes the engine's per-channel output peaks, lowers the
    stored peaks by 0.01, maps the values it took onto a display scale that
    expands low levels (1 - logScaled (1 - peak)), holds the highest display
    value and lets it fall by 0.004 per tick.

    The meter rests when nothing moves: a tick repaints only the LEDs whose
    state changed (none in silence), and each LED is copied from a small
    image drawn once per display scale, rather than drawn anew.  At a
    display scale other than 1 the images are drawn at the physical
    resolution and copied pixel for pixel, so the LEDs stay sharp.

    Threads.  Everything here runs on the message thread.  The peaks are
    shared with the audio thread, which raises them sample by sample; they
    are read and written as whole relaxed-atomic floats without any lock, so
    the meter never makes the audio thread wait.  A rise stored between the
    meter's read and its write-back is lost; the next louder sample brings
    it back.
*/
class YimMeter  : public juce::Component,
                  public juce::Timer
{
public:
    static constexpr int timerIntervalMilliseconds = 30;

    /** Starts the timer; it runs for the meter's whole life. */
    explicit YimMeter (YimCore* ownerFilterToWatch);
    ~YimMeter() override;

    /** Both columns, at the painted levels. */
    void paint (juce::Graphics& g) override;

    /** One metering step: take, decay and clamp the peaks, map, hold,
        repaint, let the held levels fall. */
    void timerCallback() override;

    /** One column of LEDs at x; the lowest `level * 193` slots are lit. */
    void drawMeterLeds (juce::Graphics& g, float level, int x);

    /** One lit LED: a half-intensity bar, a full-colour line inside it and
        a short highlight at its left end. */
    void drawGlowLed (juce::Graphics& g, int x, int y, juce::Colour colour);

    /** One dark LED: a half-intensity bar with a line inside it. */
    void drawDarkLed (juce::Graphics& g, int x, int y);

    int meterWidth = 77;
    int meterHeight = 225;
    int ledMargin = 8;
    juce::Colour greenColour { 0xff00c800 };
    juce::Colour yellowColour { 0xffc8c800 };
    juce::Colour redColour { 0xffc80000 };
    juce::Colour offColour { 0xff1e1e1e };
    float levelLeft = 0.0f;
    float levelRight = 0.0f;
    YimCore* ownerFilter;

private:
    enum LedState { dark, green, yellow, red, numLedStates };

    int ledWidth() const noexcept;
    int rightColumnX() const noexcept;
    int numSlots() const noexcept;

    /** How many LEDs of a column `level` lights (each LED is four slots). */
    int litLedsFor (float level) const noexcept;
    LedState stateOf (int ledIndex, int litLeds) const noexcept;
    juce::Rectangle<int> ledBounds (int columnX, int ledIndex) const noexcept;

    /** Repaints the LEDs of one column whose state differs between the two
        counts. */
    void repaintChangedLeds (int columnX, int litBefore, int litNow);

    /** The LED images for the scale `g` paints at, drawn if the scale is new. */
    void prepareLedImages (float scale);
    void drawLedImage (juce::Graphics& g, LedState state, juce::Point<int> position) const;

    int shownLitLeds[2] {};
    float ledImageScale = 0.0f;
    juce::Image ledImages[numLedStates];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (YimMeter)
};

} // namespace lumbra
