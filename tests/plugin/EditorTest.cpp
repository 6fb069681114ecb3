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

#include <chrono>
#include <poll.h>
#include <thread>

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

/** A top-level window of the test's own, standing in for the host's. */
class HostWindow
{
public:
    explicit HostWindow (Corner corner)
    {
        XSetErrorHandler (ignoreXErrors);
        display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return;

        const auto width = editorWidth + 20, height = editorHeight + 20;
        const auto y = corner == Corner::topLeft ? 0 : DisplayHeight (display, DefaultScreen (display)) - height - 10;

        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, juce::jmax (0, y),
                                      (unsigned) width, (unsigned) height, 0, 0, parentBackground);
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
        XSync (display, False);

        ::Window child;
        int x = 0, y = 0;
        XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child);

        auto* image = XGetImage (display, DefaultRootWindow (display), x, y,
                                 (unsigned) editorWidth, (unsigned) editorHeight, AllPlanes, ZPixmap);

        if (image == nullptr)
            return false;

        long painted = 0;

        for (int row = 0; row < editorHeight; ++row)
            for (int column = 0; column < editorWidth; ++column)
                if ((XGetPixel (image, column, row) & 0xffffff) != parentBackground)
                    ++painted;

        XDestroyImage (image);
        return painted > (long) editorWidth * editorHeight / 2;
    }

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

} // namespace
} // namespace lumbra::plugintest
