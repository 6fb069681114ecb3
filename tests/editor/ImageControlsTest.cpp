/*
 * Tests the image-drawn controls. The fader must draw its cap picture whole at travel times one
 * minus the value. The toggle button must show the frame of the strip that matches its toggle
 * state, whatever the mouse does. A momentary button must show its on frame until its timer
 * callback turns it off. With null images, both controls must draw nothing yet still respond to
 * drags and clicks. The helpers load the grey cap from the embedded resources and build a strip
 * whose rows each have their own colour.
 */
#include "EditorTestSupport.h"

#include <EmbeddedResources.h>

namespace lumbra::test
{
namespace
{

juce::Image greyCap()
{
    return juce::ImageCache::getFromMemory (resource_YimComponent_bmp00129_png, resource_YimComponent_bmp00129_pngSize);
}

/** A strip whose every row has its own colour, so that a picture of it
    tells which rows were drawn. */
juce::Image rowCodedStrip (int height)
{
    // The strip is 34 wide, the frame width asserted below. The red channel 10 * y wraps modulo
    // 256, but rows still differ for heights under 128.
    juce::Image strip (juce::Image::ARGB, 34, height, true);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < strip.getWidth(); ++x)
            strip.setPixelAt (x, y, juce::Colour ((juce::uint8) (10 * y), (juce::uint8) x, 200, (juce::uint8) 255));

    return strip;
}

//==============================================================================
struct CapCase
{
    // The slider's step; 0 means the value is not quantised.
    double interval;
    double value;
    // The expected row of the cap's top edge in the snapshot.
    int capTop;
};

TEST (ImageSlider, DrawsTheWholeCapAtTravelTimesOneMinusTheValue)
{
    const CapCase cases[] {
        { 0.0, 1.0, 0 },
        { 0.0, 0.5, 93 },       // 186 * 0.5
        { 0.0, 0.001, 185 },    // 186 * 0.999 = 185.8
        { 0.0, 0.0, 186 },
        // With the editor's step, the single-precision 0.001, the value 0.5
        // is held as 500 steps = 0.50000002375, and 186 * 0.49999997625 =
        // 92.9999956 truncates to 92.
        { (double) 0.001f, 0.5, 92 },
    };

    const auto cap = greyCap();
    // The cases assume a 70 x 51 cap, so the fader's height is travel plus cap height.
    ASSERT_EQ (cap.getBounds(), juce::Rectangle<int> (0, 0, 70, 51));

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("value " + juce::String (c.value) + ", step " + juce::String (c.interval, 12));

        ImageSlider fader ("fader", cap, 186);
        fader.setRange (0.0, 1.0, c.interval);
        // 237 = 186 + 51, so at value 0 the cap's top sits at row 186 and its bottom exactly at
        // the fader's bottom edge.
        fader.setBounds (0, 0, 70, 237);
        fader.setValue (c.value, juce::dontSendNotification);

        const auto picture = snapshotOf (fader);
        EXPECT_TRUE (regionMatches (picture, { 0, c.capTop, 70, 51 }, cap, { 0, 0 }));
        EXPECT_TRUE (regionIsTransparent (picture, { 0, 0, 70, c.capTop }));
        // The rows below the cap: 237 - capTop - 51 of them, which is zero when the value is 0.
        EXPECT_TRUE (regionIsTransparent (picture, { 0, c.capTop + 51, 70, 237 - c.capTop - 51 }));
    }
}

TEST (ImageSlider, IsAVerticalFaderWithoutTextBox)
{
    const ImageSlider fader ("fader", greyCap(), 186);

    EXPECT_EQ (fader.getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (fader.getTextBoxPosition(), juce::Slider::NoTextBox);
    // No child components means no text box editor was created.
    EXPECT_EQ (fader.getNumChildComponents(), 0);
    EXPECT_EQ (fader.getName(), "fader");
    EXPECT_EQ (fader.travel, 186);
    // The cap size is taken from the image, not passed in.
    EXPECT_EQ (fader.capWidth, 70);
    EXPECT_EQ (fader.capHeight, 51);
}

//==============================================================================
struct FrameCase
{
    int stripHeight;
    bool on;
    int firstRowShown;
};

TEST (ImageToggleButton, ShowsTheFrameOfItsStateWhateverTheMouseDoes)
{
    // Each frame is half the strip's height, rounded down. The off frame starts at row 0 and the
    // on frame at row 19.
    const FrameCase cases[] {
        { 38, false, 0 },
        { 38, true, 19 },
        // An odd strip: frames of 19 rows, the bottom row is never shown.
        { 39, false, 0 },
        { 39, true, 19 },
    };

    for (const auto& c : cases)
    {
        const auto strip = rowCodedStrip (c.stripHeight);
        ImageToggleButton lamp ("lamp", strip, false);
        // The frame width is the strip's width, and the frame height is its height divided by two.
        ASSERT_EQ (lamp.frameWidth, 34);
        ASSERT_EQ (lamp.frameHeight, 19);

        lamp.setBounds (0, 0, lamp.frameWidth, lamp.frameHeight);
        lamp.setToggleState (c.on, juce::dontSendNotification);

        for (const bool over : { false, true })
        {
            for (const bool down : { false, true })
            {
                SCOPED_TRACE ("strip height " + juce::String (c.stripHeight) + (c.on ? ", on" : ", off")
                              + (over ? ", hovered" : "") + (down ? ", pressed" : ""));

                // The picture is one frame in size, and paintButton is called directly so every
                // hover and press combination is painted.
                juce::Image picture (juce::Image::ARGB, 34, 19, true);
                {
                    juce::Graphics g (picture);
                    lamp.paintButton (g, over, down);
                }

                // Because every row has its own colour, matching against the strip from
                // firstRowShown proves which frame was drawn.
                EXPECT_TRUE (regionMatches (picture, picture.getBounds(), strip, { 0, c.firstRowShown }));
            }
        }
    }
}

TEST (ImageToggleButton, MomentaryClickShowsTheOnFrameUntilTheTimerEndsIt)
{
    ImageToggleButton lamp ("lamp", rowCodedStrip (38), true);
    lamp.setBounds (0, 0, 34, 19);
    lamp.setVisible (true);
    int clicks = 0;
    lamp.onClick = [&] { ++clicks; };

    // The click turns the button on and starts a 200 ms timer.
    clickAt (lamp, { 10, 10 });
    EXPECT_TRUE (lamp.getToggleState());
    EXPECT_TRUE (lamp.isTimerRunning());
    EXPECT_EQ (lamp.getTimerInterval(), 200);

    // Calling the callback directly ends the flash without waiting for the timer.
    lamp.timerCallback();
    EXPECT_FALSE (lamp.getToggleState());
    EXPECT_FALSE (lamp.isTimerRunning());
    EXPECT_EQ (clicks, 1);   // the click itself; the flash announces nothing
}

TEST (ImageControls, NullImagesDrawNothingButTheControlsStillWork)
{
    ImageSlider fader ("fader", juce::Image(), 186);
    fader.setRange (0.0, 1.0, 0.0);
    fader.setSliderSnapsToMousePosition (false);
    // With a null image the cap height is 0, so the fader's height is just the travel.
    fader.setBounds (0, 0, 70, 186);
    fader.setValue (0.3, juce::dontSendNotification);
    EXPECT_EQ (fader.capWidth, 0);
    EXPECT_EQ (fader.capHeight, 0);
    EXPECT_TRUE (regionIsTransparent (snapshotOf (fader), fader.getLocalBounds()));

    dragFader (fader, 25);
    // The value still moves with a zero-sized cap, so dragging does not depend on the picture.
    EXPECT_DOUBLE_EQ (fader.getValue(), 0.4);

    ImageToggleButton lamp ("lamp", juce::Image(), false);
    // Without this the click would not change the toggle state checked below.
    lamp.setClickingTogglesState (true);
    lamp.setBounds (0, 0, 34, 19);
    lamp.setVisible (true);
    EXPECT_EQ (lamp.frameWidth, 0);
    EXPECT_EQ (lamp.frameHeight, 0);
    EXPECT_TRUE (regionIsTransparent (snapshotOf (lamp), lamp.getLocalBounds()));

    clickAt (lamp, { 10, 10 });
    EXPECT_TRUE (lamp.getToggleState());
}

} // namespace
} // namespace lumbra::test
