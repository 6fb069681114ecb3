// lumbra-standalone: the plug-in as an application of its own.  It runs the
// processor on the sound card (ALSA or JACK) and shows the editor, for users
// who want to try the reverb without a host.
//
// JUCE's stand-alone window does the work: it makes the processor, opens the
// audio and MIDI devices, offers a settings dialog (device, rate, block size,
// and a mute switch for the input so that a microphone next to speakers does
// not howl) and keeps the settings and the processor's state between runs in
// ~/.config/YIM-Lumbra.settings.  Its title bar carries the program menu
// (StandaloneWindow); the current program is part of the processor's state,
// so the program chosen there is the one the next run starts with.  Closing the window, Ctrl+C in the terminal,
// SIGTERM and SIGHUP (the terminal closed, the connection dropped) all quit
// the same way, saving both.

#include "QuietJack.h"
#include "SettingsFile.h"
#include "StandaloneWindow.h"
#include "StartupChecks.h"

#include <atomic>
#include <csignal>
#include <cstdio>

namespace lumbra
{
namespace
{
    // Set by the signal handler; the message thread polls it, since nothing
    // else may be done inside a signal handler.
    std::atomic<bool> quitSignalled { false };
    static_assert (std::atomic<bool>::is_always_lock_free);

    extern "C" void requestQuit (int)    { quitSignalled.store (true); }

    /** Quits on signal, unless the caller set it to be ignored (nohup
        ignores SIGHUP so that the program outlives its terminal). */
    void quitOnSignal (int signal)
    {
        struct sigaction current {};

        if (::sigaction (signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
            return;

        struct sigaction action {};
        action.sa_handler = requestQuit;
        sigemptyset (&action.sa_mask);
        ::sigaction (signal, &action, nullptr);
    }

    /** Whether the stored device settings name JACK: then the user chose
        it and wants to hear why it does not start. */
    bool userChoseJack (juce::PropertiesFile& settings)
    {
        const auto deviceSetup = settings.getXmlValue ("audioSetup");
        return deviceSetup != nullptr && deviceSetup->getStringAttribute ("deviceType") == "JACK";
    }
} // namespace

class StandaloneApplication  : public juce::JUCEApplication,
                               private juce::Timer
{
public:
    StandaloneApplication()
    {
        // From the start, so that a quit request is never lost: it is acted
        // on once the message loop runs.
        for (const int signal : { SIGINT, SIGTERM, SIGHUP })
            quitOnSignal (signal);

        auto options = standalone::settingsFileOptions (getApplicationName());
        standalone::setAsideUnreadableSettings (options);
        settings.setStorageParameters (options);
    }

    const juce::String getApplicationName() override           { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override        { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override                 { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        if (! userChoseJack (*settings.getUserSettings()))
            standalone::quietJackMessages();

        // Stereo in and out: the reverb's own layout, whatever the device
        // offers beyond it.
        const juce::StandalonePluginHolder::PluginInOuts stereo[] = { { 2, 2 } };

        window = std::make_unique<standalone::StandaloneWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            settings.getUserSettings(),
            juce::Array<juce::StandalonePluginHolder::PluginInOuts> (stereo, 1));

        window->setVisible (true);
        startTimer (100);
    }

    void shutdown() override
    {
        stopTimer();
        window = nullptr;
        settings.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (window != nullptr)
            window->pluginHolder->savePluginState();

        quit();
    }

private:
    void timerCallback() override
    {
        if (quitSignalled.exchange (false))
            systemRequestedQuit();
    }

    juce::ApplicationProperties settings;
    std::unique_ptr<standalone::StandaloneWindow> window;
};

} // namespace lumbra

namespace
{
    juce::JUCEApplicationBase* createApplication()
    {
        return new lumbra::StandaloneApplication();
    }
} // namespace

// Instead of START_JUCE_APPLICATION: --help, --version and a missing display
// are answered before JUCE starts its window system.
int main (int argc, char* argv[])
{
    using namespace lumbra::standalone;

    if (const auto status = answerCommandLine (argc, argv))
        return *status;

    if (const auto problem = describeDisplayProblem())
    {
        std::fprintf (stderr, "lumbra-standalone: %s\n", problem->c_str());
        return 1;
    }

    juce::JUCEApplicationBase::createInstance = &createApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
