#include "EditorTestSupport.h"
#include "ScreenReader.h"

#include <EmbeddedResources.h>

namespace lumbra::test
{
namespace
{

/** The share of pixels of `area` in which the screen and the expected
    picture differ by more than a rounding step in some channel. */
double shareOfDifferentPixels (const juce::Image& onScreen, const juce::Image& expected,
                               juce::Rectangle<int> area, juce::Point<int> expectedOrigin)
{
    int different = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto a = onScreen.getPixelAt (x, y);
            const auto e = expected.getPixelAt (x - area.getX() + expectedOrigin.x, y - area.getY() + expectedOrigin.y);

            if (std::abs (a.getRed() - e.getRed()) > 2 || std::abs (a.getGreen() - e.getGreen()) > 2
                || std::abs (a.getBlue() - e.getBlue()) > 2)
                ++different;
        }
    }

    return (double) different / (double) (area.getWidth() * area.getHeight());
}

juce::Image toImage (const std::vector<std::uint32_t>& pixels, int width, int height)
{
    juce::Image image (juce::Image::RGB, width, height, false);

    if ((int) pixels.size() == width * height)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixelAt (x, y, juce::Colour (0xff000000 | pixels[(size_t) (y * width + x)]));

    return image;
}

void writePng (const juce::Image& image, const juce::String& fileName)
{
    const auto file = juce::File (LUMBRA_EDITOR_ARTEFACT_DIRECTORY).getChildFile (fileName);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

/** Runs the message loop, reading the window's area of the screen every
    100 ms, until it shows the expected picture or 30 s have passed.  The
    loop can run once per process: JUCE keeps its quit flag. */
class ScreenWatcher  : private juce::Timer
{
public:
    ScreenWatcher (const ScreenReader& screenToRead, juce::Component& windowToRead, const juce::Image& expectedPicture)
        : screen (screenToRead), window (windowToRead), expected (expectedPicture)
    {
    }

    juce::Image waitForPicture()
    {
        deadline = juce::Time::getMillisecondCounter() + 30000;
        startTimer (100);
        juce::MessageManager::getInstance()->runDispatchLoop();
        return picture;
    }

private:
    void timerCallback() override
    {
        // Other tests may open windows on the same display; ours goes on
        // top, and once it is uncovered the framework repaints it.
        if (auto* peer = window.getPeer())
            screen.raise ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle());

        const auto area = window.getScreenBounds();
        picture = toImage (screen.read (area.getX(), area.getY(), area.getWidth(), area.getHeight()),
                           area.getWidth(), area.getHeight());

        const bool shown = shareOfDifferentPixels (picture, expected, picture.getBounds(), {}) < 0.005;

        if (shown || juce::Time::getMillisecondCounter() > deadline)
        {
            stopTimer();
            juce::MessageManager::getInstance()->stopDispatchLoop();
        }
    }

    const ScreenReader& screen;
    juce::Component& window;
    juce::Image expected;
    juce::Image picture;
    juce::uint32 deadline = 0;
};

TEST (RealWindow, TopLevelWindowShowsTheArtwork)
{
    const ScreenReader screen;

    if (! screen.isOpen())
        GTEST_SKIP() << "needs an X display (" << screen.problem() << "); run it under Xvfb, for example "
                     << "'Xvfb :99 -screen 0 1024x768x24 &' and DISPLAY=:99";

    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    ASSERT_EQ (display->scale, 1.0) << "the display scales windows; the picture would not be pixel for pixel";

    EditorSession session;
    auto& editor = *session.editor;

    // A steady picture for the comparison (and the screenshot): the meter
    // shows one tick of a signal and then stands still, and the read-out
    // shows a fader move.
    editor.levelMeter->stopTimer();
    session.processor->engine->outputPeaks[0].store (0.5f);
    session.processor->engine->outputPeaks[1].store (0.35f);
    editor.levelMeter->timerCallback();
    dragFader (*editor.preDelaySlider, 30);

    const auto expected = snapshotOf (editor);

    // The bottom-right corner keeps the window clear of the pointer, which
    // an X server starts in the middle of the screen, and of windows that
    // other tests open at the top left.
    editor.setTopLeftPosition (screen.screenWidth() - editor.getWidth() - 10,
                               screen.screenHeight() - editor.getHeight() - 10);
    editor.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    editor.setVisible (true);
    ASSERT_NE (editor.getPeer(), nullptr);

    const auto area = editor.getScreenBounds();
    ASSERT_TRUE (juce::Rectangle<int> (screen.screenWidth(), screen.screenHeight()).contains (area)) << "screen too small";

    const auto picture = ScreenWatcher (screen, editor, expected).waitForPicture();
    writePng (picture, "editor-window.png");
    writePng (expected, "editor-window-expected.png");

    // The window shows the editor as it paints itself ...
    EXPECT_LT (shareOfDifferentPixels (picture, expected, picture.getBounds(), {}), 0.005);

    // ... and that is the artwork: the panel with its title band, and a
    // fader cap in its slot.
    const auto background = juce::ImageCache::getFromMemory (resource_YimComponent_bmp00128_png, resource_YimComponent_bmp00128_pngSize);
    const auto greyCap = juce::ImageCache::getFromMemory (resource_YimComponent_bmp00129_png, resource_YimComponent_bmp00129_pngSize);
    const juce::Rectangle<int> titleBand { 0, 311, 329, 51 };
    EXPECT_LT (shareOfDifferentPixels (picture, background, titleBand, titleBand.getPosition()), 0.005);

    // The room size cap over the panel's slot, where the fader's value puts it.
    const auto& roomSize = *editor.roomSizeSlider;
    const juce::Rectangle<int> cap { roomSize.getX(), roomSize.getY() + (int) (186 * (1.0 - roomSize.getValue())), 70, 51 };
    auto panelWithCap = background.createCopy();
    {
        juce::Graphics g (panelWithCap);
        g.drawImageAt (greyCap, cap.getX(), cap.getY());
    }

    // The neighbouring faders' caps may overlap its outer columns.
    const auto capMiddle = cap.reduced (9, 0);
    EXPECT_LT (shareOfDifferentPixels (picture, panelWithCap, capMiddle, capMiddle.getPosition()), 0.005);

    editor.removeFromDesktop();
}

} // namespace
} // namespace lumbra::test
