// lumbra-standalone on an X display of the test's own, driven and read as a
// user meets it: its program menu chosen with the mouse and the keyboard
// (xdotool), the choice kept for the next run; and under an XSETTINGS
// manager (xsettingsd) that asks for twice the size, the window twice as
// large and the editor as sharp as at its own size.

#include "DesktopStandIn.h"
#include "StandaloneTestSupport.h"
#include "../editor/ScreenReader.h"
#include "../support/EdgeContrast.h"

#include <YimCore.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <set>

namespace lumbra
{
namespace
{

using test::BackgroundProgram;
using test::WindowGeometry;

constexpr int editorWidth = 588;
constexpr int editorHeight = 363;
constexpr int windowBorder = 1;   // JUCE's window draws a one-unit border round its content
const std::string windowTitle = "YIM-Lumbra";

class StandaloneDesktopTest  : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const auto* program : { "Xvfb", "xdotool" })
            if (! test::isInstalled (program))
                GTEST_SKIP() << program << " is not installed (tools/install-packages.sh installs it)";

        display = std::make_unique<test::PrivateDisplay>();
        ASSERT_FALSE (display->name().empty()) << "Xvfb did not start";

        // For this process (xdotool, the screen reader) and the programs it starts.
        if (const char* previous = std::getenv ("DISPLAY"))
            previousDisplay = previous;

        ::setenv ("DISPLAY", display->name().c_str(), 1);
        displaySet = true;

        home = juce::File::createTempFile ("home");
        ASSERT_TRUE (home.createDirectory());
    }

    void TearDown() override
    {
        if (displaySet && previousDisplay.has_value())
            ::setenv ("DISPLAY", previousDisplay->c_str(), 1);
        else if (displaySet)
            ::unsetenv ("DISPLAY");

        home.deleteRecursively();
        display.reset();
    }

    juce::File settingsFile() const
    {
        return home.getChildFile (".config/YIM-Lumbra.settings");
    }

    std::unique_ptr<BackgroundProgram> startApplication() const
    {
        test::RunSettings settings;
        settings.environment["HOME"] = home.getFullPathName().toStdString();
        settings.environment["XDG_CONFIG_HOME"] = home.getChildFile (".config").getFullPathName().toStdString();
        return std::make_unique<BackgroundProgram> (LUMBRA_STANDALONE_PROGRAM, std::vector<std::string>(), settings);
    }

    static void quit (BackgroundProgram& application)
    {
        application.signal (SIGTERM);
        const auto run = application.wait();
        EXPECT_EQ (run.exitStatus, 0) << run.standardError;
    }

    static juce::MemoryBlock stateWithProgram (int program)
    {
        YimCore processor;
        processor.setCurrentProgram (program);
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    }

    /** One run: opens the program menu with a click, presses the keys in
        it and quits as the system asks a program to. */
    void chooseInProgramMenu (const std::vector<std::string>& keys) const
    {
        auto application = startApplication();
        const auto window = test::findWindow (windowTitle);
        ASSERT_TRUE (window.has_value()) << "no window came up";

        // A user clicks what they see: on a slow machine (a sanitizer build
        // on a busy one) the window is mapped well before it is laid out
        // and drawn.
        ASSERT_TRUE (waitUntilDrawnAndStill (windowTitle, 1000)) << "the window was never drawn";

        // The menu sits in the title bar, right of JUCE's "Options" button.
        ASSERT_TRUE (test::xdotoolSucceeds ({ "mousemove", "--window", window->id, "156", "15", "click", "1" }));
        ASSERT_TRUE (waitNudging ([] { return test::windowNow ("menu").has_value(); })) << "the click opened no menu";
        ASSERT_TRUE (waitUntilDrawnAndStill ("menu", 2)) << "the menu was never drawn";

        for (const auto& key : keys)
            ASSERT_TRUE (pressInMenu (key)) << key << " had no effect on the menu";

        EXPECT_TRUE (test::waitUntilNoWindow ("menu"));

        // The choice travels on through a message or two after the menu closes.
        juce::Thread::sleep (500);
        quit (*application);
    }

    /** What the open menu shows, or nothing once it is closed. */
    static std::optional<std::vector<std::uint32_t>> menuPixels()
    {
        const auto menu = test::windowNow ("menu");

        if (! menu.has_value())
            return std::nullopt;

        return test::ScreenReader().read (menu->x, menu->y, menu->width, menu->height);
    }

    /** Waits until a condition holds (a generous limit), moving the
        pointer a pixel to the side and back now and then, as a resting hand
        does; whether it held.  JUCE reads the X connection when it has
        news: an event that Xlib took in during one of the application's own
        round trips (a timer asking where the pointer is, say) waits for the
        next event to arrive, and on a display nobody touches none comes.
        On a starved machine this has held up a click or a key for good. */
    template <typename Condition>
    static bool waitNudging (Condition&& condition)
    {
        for (int look = 0; look < 300; ++look)
        {
            if (condition())
                return true;

            if (look % 20 == 19)
                test::xdotoolSucceeds ({ "mousemove_relative", "--", "1", "0", "mousemove_relative", "--", "-1", "0" });

            juce::Thread::sleep (100);
        }

        return false;
    }

    /** Presses a key in the open menu, as a user does: one key, then a
        look at whether the menu moved its highlight or closed before the
        next. */
    static bool pressInMenu (const std::string& key)
    {
        const auto before = menuPixels();
        return before.has_value()
            && test::xdotoolSucceeds ({ "key", key })
            && waitNudging ([&] { return menuPixels() != before; });
    }

    /** Waits until the window of that title shows more than that many
        colours and two looks a moment apart find the same pixels in the
        same place (a generous limit); whether it did. */
    static bool waitUntilDrawnAndStill (const std::string& title, size_t minimumColours)
    {
        const test::ScreenReader screen;
        std::optional<test::WindowGeometry> previousWindow;
        std::vector<std::uint32_t> previousPixels;

        const auto samePlace = [] (const test::WindowGeometry& a, const test::WindowGeometry& b)
        {
            return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
        };

        for (int attempt = 0; attempt < 300; ++attempt)
        {
            const auto window = test::windowNow (title);

            if (window.has_value())
            {
                auto pixels = screen.read (window->x, window->y, window->width, window->height);

                if (colourCount (pixels) > minimumColours && previousWindow.has_value()
                     && samePlace (*window, *previousWindow) && pixels == previousPixels)
                    return true;

                previousPixels = std::move (pixels);
            }

            previousWindow = window;
            juce::Thread::sleep (100);
        }

        return false;
    }

    /** The editor's area of the application's window once it is drawn and
        still, row by row. */
    struct Capture
    {
        WindowGeometry window;
        std::vector<std::uint32_t> editor;
    };

    Capture captureApplication (int scale) const
    {
        home.getChildFile (".config").deleteRecursively();   // no window position kept from a run before
        test::xdotool ({ "mousemove", "0", "0" });            // no pointer over the editor: nothing hovered
        auto application = startApplication();
        Capture capture;

        if (const auto window = test::findWindow (windowTitle))
        {
            capture.window = *window;
            const test::ScreenReader screen;
            const auto read = [&]
            {
                // The editor fills the window's content from the bottom up.
                return screen.read (window->x + windowBorder * scale,
                                    window->y + window->height - (windowBorder + editorHeight) * scale,
                                    editorWidth * scale, editorHeight * scale);
            };

            for (int attempt = 0; attempt < 100; ++attempt)
            {
                auto pixels = read();
                juce::Thread::sleep (100);
                const bool drawnAndStill = isDrawn (pixels) && pixels == read();
                capture.editor = std::move (pixels);

                if (drawnAndStill)
                    break;
            }
        }

        quit (*application);
        return capture;
    }

    static size_t colourCount (const std::vector<std::uint32_t>& pixels)
    {
        return std::set<std::uint32_t> (pixels.begin(), pixels.end()).size();
    }

    static bool isDrawn (const std::vector<std::uint32_t>& pixels)
    {
        // The panel's picture has thousands of colours; an undrawn window one.
        return colourCount (pixels) > 1000;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<test::PrivateDisplay> display;
    std::optional<std::string> previousDisplay;
    bool displaySet = false;
    juce::File home;
};

TEST_F (StandaloneDesktopTest, TheProgramChosenInTheMenuIsTheOneTheNextRunStartsWith)
{
    // A first run marks the factory bank's program 9, "Gentle Plate"; three
    // entries up is program 6, "Bass Plate".
    ASSERT_NO_FATAL_FAILURE (chooseInProgramMenu ({ "Up", "Up", "Up", "Return" }));
    EXPECT_EQ (test::storedProcessorState (settingsFile()), stateWithProgram (6));

    // The next run marks program 6 from the start: one entry down from the
    // marked one is program 7.
    ASSERT_NO_FATAL_FAILURE (chooseInProgramMenu ({ "Down", "Return" }));
    EXPECT_EQ (test::storedProcessorState (settingsFile()), stateWithProgram (7));
}

TEST_F (StandaloneDesktopTest, UnderAnXSettingsManagerAskingForTwiceTheSizeTheWindowIsTwiceAsLargeAndAsSharp)
{
    if (! test::isInstalled ("xsettingsd"))
        GTEST_SKIP() << "xsettingsd is not installed (tools/install-packages.sh installs it)";

    // JUCE asks XRandR and the XSETTINGS manager for a display's scale only
    // when the root window carries a work area, which the window manager of
    // every desktop puts there; this bare server has none.
    ASSERT_TRUE (test::announceWorkArea (1280, 1024));

    const auto atOnce = captureApplication (1);
    ASSERT_EQ (atOnce.window.width, editorWidth + 2 * windowBorder);
    ASSERT_TRUE (isDrawn (atOnce.editor));

    const auto configuration = home.getChildFile ("xsettingsd.conf");
    ASSERT_TRUE (configuration.replaceWithText ("Gdk/WindowScalingFactor 2\n"));
    BackgroundProgram manager ("/usr/bin/xsettingsd", { "-c", configuration.getFullPathName().toStdString() }, {});

    for (int attempt = 0; attempt < 100 && ! test::hasXSettingsManager(); ++attempt)
        juce::Thread::sleep (100);

    if (! test::hasXSettingsManager())
    {
        manager.signal (SIGTERM);
        FAIL() << "xsettingsd did not take the display: " << manager.wait().standardError;
    }

    const auto atTwice = captureApplication (2);

    // The whole window scales: the editor, its title bar and JUCE's bar above it.
    EXPECT_EQ (atTwice.window.width, 2 * atOnce.window.width);
    EXPECT_EQ (atTwice.window.height, 2 * atOnce.window.height);
    ASSERT_TRUE (isDrawn (atTwice.editor));

    const double reference = test::edgeContrast (atOnce.editor, editorWidth, editorHeight, 1);
    EXPECT_GT (test::edgeContrast (atTwice.editor, 2 * editorWidth, 2 * editorHeight, 2), 0.85 * reference);
}

} // namespace
} // namespace lumbra
