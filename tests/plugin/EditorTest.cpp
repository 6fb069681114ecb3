// The editor embedded in a window of the host's, under X11, through both
// formats: VST2 (effEditOpen with the parent window, effEditIdle from the
// host) and VST3 (a view of type "editor" attached as "X11EmbedWindowID",
// with the host's run loop serving JUCE's file descriptors).
//
// These tests need an X display: DISPLAY must name one (the test scripts
// start Xvfb).  Without one, and while the processor has no editor, they are
// skipped.

#include "Vst2Host.h"
#include "Vst3Host.h"
#include "../support/EdgeContrast.h"
#include "../support/TemporaryFolder.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <poll.h>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace lumbra::plugintest
{
namespace
{

constexpr int openCloseCycles = 20;
constexpr unsigned long parentBackground = 0xff00ff;      // what shows where nothing is painted

/** Hosts install an X error handler of their own: Xlib's default one ends
    the process.  JUCE 7.0.5 asks for window properties by atoms that only a
    window manager creates, which fails without one (as under a bare Xvfb). */
int ignoreXErrors (::Display*, XErrorEvent*)
{
    return 0;
}

/** Where on the screen a test puts its window: the tests run side by side
    on one display, so each keeps to its own corner (other tests open their
    windows at the right, and the pointer starts in the middle). */
enum class Corner { topLeft, bottomLeft };

/** Keeps the editors these tests open away from the user's own editor
    preferences (the size a user chose): the modules read them from
    $XDG_CONFIG_HOME, here a folder of the test's own. */
class PreferencesFolder  : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE (folder.isDirectory()) << "no temporary folder could be made";
        ::setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        folder.deleteRecursively();
    }

    /** Writes the user's choice of editor size, as the editor's menu does. */
    static void chooseEditorSize (int percent)
    {
        folder.getChildFile ("YIM-Lumbra-Editor.settings").replaceWithText ("scale=" + juce::String (percent) + "\n");
    }

private:
    static inline const juce::File folder = test::makeTemporaryFolder ("lumbra-plugin-config");
};

[[maybe_unused]] auto* const preferencesFolder = ::testing::AddGlobalTestEnvironment (new PreferencesFolder());

/** A top-level window of the test's own, standing in for the host's. */
class HostWindow
{
public:
    explicit HostWindow (Corner corner, int scale = 1)
        : width (editorWidth * scale), height (editorHeight * scale)
    {
        XSetErrorHandler (ignoreXErrors);
        display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return;

        const auto y = corner == Corner::topLeft ? 0 : DisplayHeight (display, DefaultScreen (display)) - height - 30;

        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, juce::jmax (0, y),
                                      (unsigned) width + 20, (unsigned) height + 20, 0, 0, parentBackground);
        XMapWindow (display, window);
        XSync (display, False);
    }

    ~HostWindow()
    {
        if (display != nullptr)
        {
            XDestroyWindow (display, window);
            XCloseDisplay (display);
        }
    }

    bool isOpen() const noexcept    { return display != nullptr; }
    ::Window getId() const noexcept { return window; }

    /** Whether most of the editor's area shows something other than the
        window's own background. */
    bool showsAnEditor()
    {
        const auto pixels = capture();
        const auto painted = std::count_if (pixels.begin(), pixels.end(),
                                            [] (unsigned long pixel) { return pixel != parentBackground; });
        return ! pixels.empty() && painted > (long) width * height / 2;
    }

    /** The editor's area of the screen, row by row, as 0xRRGGBB.  The
        window is raised first: tests running beside this one open windows
        on the same display. */
    std::vector<unsigned long> capture()
    {
        XRaiseWindow (display, window);
        XSync (display, False);

        ::Window child;
        int x = 0, y = 0;
        XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child);

        auto* image = XGetImage (display, DefaultRootWindow (display), x, y,
                                 (unsigned) width, (unsigned) height, AllPlanes, ZPixmap);

        if (image == nullptr)
            return {};

        std::vector<unsigned long> pixels;
        pixels.reserve ((size_t) width * (size_t) height);

        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                pixels.push_back (XGetPixel (image, column, row) & 0xffffff);

        XDestroyImage (image);
        return pixels;
    }

    const int width, height;

private:
    ::Display* display = nullptr;
    ::Window window = 0;
};

/** Keeps serving the host's side until the condition holds or a generous
    limit runs out; returns whether it held. */
template <typename Serve, typename Condition>
bool serveUntil (Serve&& serve, Condition&& condition)
{
    for (int attempt = 0; attempt < 1000; ++attempt)
    {
        serve();

        if (condition())
            return true;

        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    return false;
}

#define LUMBRA_SKIP_WITHOUT_EDITOR_OR_DISPLAY(window)                                                      \
    if (! processorHasEditor())                                                                            \
        GTEST_SKIP() << noEditorYet;                                                                       \
    if (! window.isOpen())                                                                                 \
        GTEST_SKIP() << "no X display: DISPLAY must name one (tools/test.sh starts Xvfb)";

//==============================================================================
TEST (Vst2Editor, OpensInTheHostsWindowPaintsAndCloses)
{
    HostWindow window (Corner::topLeft);
    LUMBRA_SKIP_WITHOUT_EDITOR_OR_DISPLAY (window)

    Vst2Module module;
    auto* effect = module.createEffect();
    ASSERT_NE (effect, nullptr);
    EXPECT_EQ ((std::int32_t) effect->flags & 1, 1);            // has an editor

    vst2::ERect* rect = nullptr;
    EXPECT_NE (dispatch (effect, opcode::editGetRect, 0, 0, &rect), 0);
    ASSERT_NE (rect, nullptr);
    EXPECT_EQ (rect->right - rect->left, editorWidth);
    EXPECT_EQ (rect->bottom - rect->top, editorHeight);

    for (int cycle = 0; cycle < openCloseCycles; ++cycle)
    {
        SCOPED_TRACE ("cycle " + std::to_string (cycle + 1));

        EXPECT_FALSE (window.showsAnEditor());
        ASSERT_EQ (dispatch (effect, opcode::editOpen, 0, 0, reinterpret_cast<void*> (window.getId())), 1);
        EXPECT_TRUE (serveUntil ([&] { dispatch (effect, opcode::editIdle); },
                                 [&] { return window.showsAnEditor(); }));
        dispatch (effect, opcode::editClose);
    }

    module.close (effect);
}

//==============================================================================
/** The host's side of an attached view: its frame and its run loop, which
    watches the file descriptors the plug-in registers. */
class PlugFrame  : public Steinberg::IPlugFrame,
                   public Steinberg::Linux::IRunLoop
{
public:
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::IPlugFrame::iid)
            || Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::FUnknown::iid))
        {
            *obj = static_cast<Steinberg::IPlugFrame*> (this);
        }
        else if (Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::Linux::IRunLoop::iid))
        {
            *obj = static_cast<Steinberg::Linux::IRunLoop*> (this);
        }
        else
        {
            *obj = nullptr;
            return Steinberg::kNoInterface;
        }

        addRef();
        return Steinberg::kResultOk;
    }

    LUMBRA_TEST_HOST_REFCOUNT

    Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override
    {
        return view->onSize (newSize);
    }

    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler,
                                                        Steinberg::Linux::FileDescriptor fd) override
    {
        handlers.push_back ({ handler, fd });
        return Steinberg::kResultTrue;
    }

    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override
    {
        handlers.erase (std::remove_if (handlers.begin(), handlers.end(),
                                        [handler] (const auto& entry) { return entry.first == handler; }),
                        handlers.end());
        return Steinberg::kResultTrue;
    }

    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler* handler,
                                                 Steinberg::Linux::TimerInterval) override
    {
        timers.push_back (handler);
        return Steinberg::kResultTrue;
    }

    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler* handler) override
    {
        timers.erase (std::remove (timers.begin(), timers.end(), handler), timers.end());
        return Steinberg::kResultTrue;
    }

    /** One turn of the run loop: the handlers of the descriptors that are
        ready, then every timer. */
    void serve()
    {
        std::vector<pollfd> fds;

        for (const auto& entry : handlers)
            fds.push_back ({ entry.second, POLLIN, 0 });

        if (! fds.empty() && poll (fds.data(), (nfds_t) fds.size(), 0) > 0)
        {
            const auto current = handlers;

            for (size_t i = 0; i < fds.size() && i < current.size(); ++i)
                if ((fds[i].revents & POLLIN) != 0)
                    current[i].first->onFDIsSet (current[i].second);
        }

        for (auto* timer : std::vector<Steinberg::Linux::ITimerHandler*> (timers))
            timer->onTimer();
    }

    bool isIdle() const noexcept    { return handlers.empty() && timers.empty(); }

private:
    std::vector<std::pair<Steinberg::Linux::IEventHandler*, Steinberg::Linux::FileDescriptor>> handlers;
    std::vector<Steinberg::Linux::ITimerHandler*> timers;
};

TEST (Vst3Editor, ViewEmbedsInTheHostsWindowPaintsAndCloses)
{
    HostWindow window (Corner::bottomLeft);
    LUMBRA_SKIP_WITHOUT_EDITOR_OR_DISPLAY (window)

    Vst3Module module;
    Vst3Instance instance (module);
    ASSERT_TRUE (instance.isValid());

    EXPECT_EQ (instance.controller->createView ("other"), nullptr);

    PlugFrame frame;

    for (int cycle = 0; cycle < openCloseCycles; ++cycle)
    {
        SCOPED_TRACE ("cycle " + std::to_string (cycle + 1));

        EXPECT_FALSE (window.showsAnEditor());
        auto* view = instance.controller->createView (Steinberg::Vst::ViewType::kEditor);
        ASSERT_NE (view, nullptr);

        // (JUCE 7.0.5 registers a separate event handler with the run loop;
        // the view itself is no IEventHandler.)
        EXPECT_NE (Vst3Instance::query<Steinberg::IPlugViewContentScaleSupport> (view), nullptr);
        EXPECT_EQ (view->isPlatformTypeSupported (Steinberg::kPlatformTypeX11EmbedWindowID), Steinberg::kResultTrue);
        EXPECT_EQ (view->isPlatformTypeSupported ("HWND"), Steinberg::kResultFalse);

        EXPECT_EQ (view->setFrame (&frame), Steinberg::kResultTrue);
        ASSERT_EQ (view->attached (reinterpret_cast<void*> (window.getId()), Steinberg::kPlatformTypeX11EmbedWindowID),
                   Steinberg::kResultTrue);

        Steinberg::ViewRect size {};
        EXPECT_EQ (view->getSize (&size), Steinberg::kResultTrue);
        EXPECT_EQ (size.getWidth(), editorWidth);
        EXPECT_EQ (size.getHeight(), editorHeight);
        EXPECT_EQ (view->canResize(), Steinberg::kResultFalse);

        EXPECT_TRUE (serveUntil ([&] { frame.serve(); }, [&] { return window.showsAnEditor(); }));

        EXPECT_EQ (view->removed(), Steinberg::kResultTrue);
        view->setFrame (nullptr);
        view->release();
        EXPECT_TRUE (frame.isIdle());
    }
}

struct ScaledViewCase
{
    const char* what;
    double contentScale;   // 0: the host passes none
    int userPercent;
};

TEST (Vst3Editor, AtTwoHundredPercentTheViewIsTwiceAsLargeAndAsSharp)
{
    HostWindow window (Corner::topLeft, 2);
    LUMBRA_SKIP_WITHOUT_EDITOR_OR_DISPLAY (window)

    Vst3Module module;
    PlugFrame frame;

    // Opens the view of a new instance as the case says (JUCE's client
    // gives a new view of the same instance the last factor it received),
    // waits for it to be painted whole and returns the capture.
    const auto openAndCapture = [&] (const ScaledViewCase& c, int expectedScale)
    {
        PreferencesFolder::chooseEditorSize (c.userPercent);
        Vst3Instance instance (module);
        EXPECT_TRUE (instance.isValid());
        auto* view = instance.isValid() ? instance.controller->createView (Steinberg::Vst::ViewType::kEditor) : nullptr;
        EXPECT_NE (view, nullptr);

        if (view == nullptr)
            return std::vector<unsigned long>();

        view->setFrame (&frame);

        if (c.contentScale != 0.0)
        {
            auto scaleSupport = Vst3Instance::query<Steinberg::IPlugViewContentScaleSupport> (view);
            EXPECT_NE (scaleSupport, nullptr);

            if (scaleSupport != nullptr)
            {
                EXPECT_EQ (scaleSupport->setContentScaleFactor ((float) c.contentScale), Steinberg::kResultTrue);
            }
        }

        EXPECT_EQ (view->attached (reinterpret_cast<void*> (window.getId()), Steinberg::kPlatformTypeX11EmbedWindowID),
                   Steinberg::kResultTrue);

        Steinberg::ViewRect size {};
        EXPECT_EQ (view->getSize (&size), Steinberg::kResultTrue);
        EXPECT_EQ (size.getWidth(), editorWidth * expectedScale);
        EXPECT_EQ (size.getHeight(), editorHeight * expectedScale);

        // Painted to the corner of the editor at that scale.
        const auto drawn = [&]
        {
            const auto pixels = window.capture();
            const auto corner = (size_t) (editorHeight * expectedScale - 1) * (size_t) window.width
                              + (size_t) (editorWidth * expectedScale - 1);
            return corner < pixels.size() && pixels[corner] != parentBackground;
        };

        EXPECT_TRUE (serveUntil ([&] { frame.serve(); }, drawn));

        // A few more turns, so that every pending paint has landed.
        for (int turn = 0; turn < 20; ++turn)
        {
            frame.serve();
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }

        auto pixels = window.capture();
        view->removed();
        view->setFrame (nullptr);
        view->release();
        return pixels;
    };

    const auto atOnce = openAndCapture ({ "100 %", 0.0, 100 }, 1);
    ASSERT_FALSE (atOnce.empty());

    // The 1x capture, measured over the 1x editor's own area.
    std::vector<unsigned long> editorAtOnce;

    for (int y = 0; y < editorHeight; ++y)
        editorAtOnce.insert (editorAtOnce.end(), atOnce.begin() + y * window.width, atOnce.begin() + y * window.width + editorWidth);

    const double reference = test::edgeContrast (editorAtOnce, editorWidth, editorHeight, 1);

    for (const auto& c : { ScaledViewCase { "the host's content scale 2", 2.0, 100 },
                           ScaledViewCase { "the user's choice of 200 %", 0.0, 200 } })
    {
        SCOPED_TRACE (c.what);

        const auto atTwice = openAndCapture (c, 2);
        ASSERT_FALSE (atTwice.empty());
        EXPECT_GT (test::edgeContrast (atTwice, window.width, window.height, 2), 0.85 * reference);
    }

    PreferencesFolder::chooseEditorSize (100);
    EXPECT_TRUE (frame.isIdle());
}

struct Lv2ScaleCase
{
    int userPercent;
    float hostScale;
    int width, height;
};

TEST (Lv2Editor, TakesTheHostsUiScaleFactorTimesTheUsersChoice)
{
    HostWindow window (Corner::topLeft);
    LUMBRA_SKIP_WITHOUT_EDITOR_OR_DISPLAY (window)

    // JUCE's LV2 host hands its editor's scale factor to the plug-in's UI as
    // the ui:scaleFactor option and sizes its editor as the UI asks (ui:resize).
    juce::LV2PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    const juce::File bundle { LUMBRA_LV2_BUNDLE_PATH };
    format.searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);
    format.findAllTypesForFile (descriptions, LUMBRA_LV2_URI);
    ASSERT_EQ (descriptions.size(), 1);

    const Lv2ScaleCase cases[] {
        { 100, 1.0f, 588, 363 },
        { 100, 2.0f, 1176, 726 },
        { 200, 1.0f, 1176, 726 },
        { 200, 1.5f, 1764, 1089 },
        { 300, 1.0f, 1764, 1089 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("user " + juce::String (c.userPercent) + " %, host " + juce::String (c.hostScale));

        PreferencesFolder::chooseEditorSize (c.userPercent);
        auto instance = createHostedInstance (format, *descriptions[0], 44100.0, 512);
        ASSERT_NE (instance, nullptr);
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditor());
        ASSERT_NE (editor, nullptr);

        editor->setScaleFactor (c.hostScale);
        EXPECT_EQ (editor->getWidth(), c.width);
        EXPECT_EQ (editor->getHeight(), c.height);
        editor.reset();
    }

    PreferencesFolder::chooseEditorSize (100);
}

} // namespace
} // namespace lumbra::plugintest
