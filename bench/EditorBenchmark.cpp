/*  The editor's cost on the message thread when it sits open in a window:
    at rest (no audio, the meter dark) and with a meter that moves, at 1x
    and at 2x.

        lumbra_editor_bench [seconds per case]

    Needs an X display (DISPLAY; Xvfb will do).  Each case runs in a child
    process of its own (JUCE's message loop runs once per process) and is
    measured twice: with the editor in the window, and with an empty
    component of the same size in its place.  The difference of the two
    processes' CPU time is the editor's own share, without the message
    loop, the window and the X connection that any host has anyway.  A
    thread stands in for the audio thread and raises the meter's peaks in
    both runs of the moving case.  */

#include <YimComponent.h>
#include <YimCore.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <thread>

#include <sys/resource.h>

#include <X11/Xlib.h>

namespace
{

/** JUCE 7.0.5 sets window properties by atoms that only a window manager
    creates; under a bare Xvfb that fails, and Xlib's default handler would
    end the process. */
int ignoreXErrors (Display*, XErrorEvent*)
{
    return 0;
}

double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_stime.tv_sec
         + ((double) usage.ru_utime.tv_usec + (double) usage.ru_stime.tv_usec) * 1.0e-6;
}

/** What a host's window holds: the editor (or nothing) at a scale. */
class Holder  : public juce::Component
{
public:
    Holder (std::unique_ptr<juce::Component> contentToHold, float scale)
        : content (std::move (contentToHold))
    {
        if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (content.get()))
            editor->setScaleFactor (scale);
        else
            content->setTransform (juce::AffineTransform::scale (scale));

        addAndMakeVisible (*content);
        const auto area = getLocalArea (content.get(), content->getLocalBounds());
        setSize (area.getWidth(), area.getHeight());
        setOpaque (true);
    }

    void paint (juce::Graphics& g) override    { g.fillAll (juce::Colours::black); }

private:
    std::unique_ptr<juce::Component> content;
};

/** The panel's place taken by nothing: what the window costs on its own. */
struct EmptyPanel  : public juce::Component
{
    EmptyPanel() { setSize (588, 363); setOpaque (true); }
    void paint (juce::Graphics& g) override    { g.fillAll (juce::Colours::darkgrey); }
};

/** Ends the measurement: after a warm-up it notes the CPU time, after the
    measured span it prints the CPU time spent and stops the loop. */
class Stopwatch  : private juce::Timer
{
public:
    Stopwatch (int warmUpMilliseconds, int measuredMilliseconds)
        : measured (measuredMilliseconds)
    {
        startTimer (warmUpMilliseconds);
    }

private:
    void timerCallback() override
    {
        if (! started)
        {
            started = true;
            startCpu = processCpuSeconds();
            startTimer (measured);
            return;
        }

        stopTimer();
        std::printf ("%.6f\n", processCpuSeconds() - startCpu);
        std::fflush (stdout);
        juce::MessageManager::getInstance()->stopDispatchLoop();
    }

    int measured;
    bool started = false;
    double startCpu = 0.0;
};

int measureOneCase (bool withEditor, float scale, bool moving, double seconds)
{
    XSetErrorHandler (ignoreXErrors);

    // The user's own choice of editor size stays out of the figures.
    ::setenv ("XDG_CONFIG_HOME", "/nonexistent", 1);

    const juce::ScopedJuceInitialiser_GUI gui;
    lumbra::YimCore processor;
    std::atomic<bool> running { true };

    // Stands in for the audio thread: peaks that swell and fade every two
    // seconds, raised as often as small blocks would raise them.
    // At rest there is no such thread: no audio runs.
    std::thread audio ([&]
    {
        const auto start = std::chrono::steady_clock::now();

        while (moving && running.load())
        {
            const std::chrono::duration<double> t = std::chrono::steady_clock::now() - start;
            const auto level = (float) (0.5 + 0.5 * std::sin (t.count() * juce::MathConstants<double>::pi));
            processor.engine->outputPeaks[0].store (level);
            processor.engine->outputPeaks[1].store (level * 0.8f);
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    });

    {
        std::unique_ptr<juce::Component> content;

        if (withEditor)
            content = std::make_unique<lumbra::YimComponent> (&processor);
        else
            content = std::make_unique<EmptyPanel>();

        Holder window (std::move (content), scale);
        window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        window.setVisible (true);

        Stopwatch stopwatch (1000, (int) (seconds * 1000.0));
        juce::MessageManager::getInstance()->runDispatchLoop();
    }

    running = false;
    audio.join();
    return 0;
}

double runCase (const juce::String& program, bool withEditor, float scale, bool moving, double seconds)
{
    juce::ChildProcess child;
    const juce::StringArray arguments { program, "--measure", withEditor ? "editor" : "empty",
                                        juce::String (scale), moving ? "moving" : "rest", juce::String (seconds) };

    if (! child.start (arguments, juce::ChildProcess::wantStdOut))
        return -1.0;

    const auto output = child.readAllProcessOutput();
    child.waitForProcessToFinish (60000);
    return output.trim().isEmpty() ? -1.0 : output.trim().getDoubleValue();
}

} // namespace

int main (int argc, char* argv[])
{
    if (argc == 6 && juce::String (argv[1]) == "--measure")
        return measureOneCase (juce::String (argv[2]) == "editor", juce::String (argv[3]).getFloatValue(),
                               juce::String (argv[4]) == "moving", juce::String (argv[5]).getDoubleValue());

    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
    {
        std::fprintf (stderr, "lumbra_editor_bench: needs an X display (DISPLAY)\n");
        return 1;
    }

    const double seconds = argc > 1 ? juce::jmax (1.0, juce::String (argv[1]).getDoubleValue()) : 10.0;
    const auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();

    std::printf ("editor's CPU share of one core on the message thread, %.0f s per case\n", seconds);
    std::printf ("%-8s %-6s %14s %14s %14s\n", "scale", "meter", "window+editor", "window alone", "editor");

    for (const float scale : { 1.0f, 2.0f })
    {
        for (const bool moving : { false, true })
        {
            const double withEditor = runCase (program, true, scale, moving, seconds);
            const double alone = runCase (program, false, scale, moving, seconds);

            if (withEditor < 0.0 || alone < 0.0)
            {
                std::fprintf (stderr, "lumbra_editor_bench: a measuring run failed\n");
                return 1;
            }

            const auto share = [seconds] (double cpu) { return 100.0 * cpu / seconds; };
            std::printf ("%-8s %-6s %13.2f%% %13.2f%% %13.2f%%\n", scale == 1.0f ? "1x" : "2x",
                         moving ? "moving" : "rest", share (withEditor), share (alone),
                         share (withEditor - alone));
        }
    }

    return 0;
}
