// lumbra-standalone: the plug-in as an application of its own.  It runs the
// processor on the sound card (ALSA or JACK) and shows the editor, for users
// who want to try the reverb without a host.
//
// JUCE's stand-alone window does the work: it makes the processor, opens the
// audio and MIDI devices, offers a settings dialog (device, rate, block size,
// and a mute switch for the input so that a microphone next to speakers does
// not howl) and keeps the settings and the processor's state between runs in
// ~/.config/YIM-Lumbra.settings.  Closing the window, Ctrl+C in the terminal
// and SIGTERM all quit the same way, saving both.

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <atomic>
#include <csignal>

namespace lumbra
{
namespace
{
    // Set by the signal handler; the message thread polls it, since nothing
    // else may be done inside a signal handler.
    std::atomic<bool> quitSignalled { false };
    static_assert (std::atomic<bool>::is_always_lock_free);

    extern "C" void requestQuit (int)    { quitSignalled.store (true); }
}

class StandaloneApplication  : public juce::JUCEApplication,
                               private juce::Timer
{
public:
    StandaloneApplication()
    {
        // From the start, so that a quit request is never lost: it is acted
        // on once the message loop runs.
        std::signal (SIGINT, requestQuit);
        std::signal (SIGTERM, requestQuit);

        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.folderName = "~/.config";
        settings.setStorageParameters (options);
    }

    const juce::String getApplicationName() override           { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override        { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override                 { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        // Stereo in and out: the reverb's own layout, whatever the device
        // offers beyond it.
        const juce::StandalonePluginHolder::PluginInOuts stereo[] = { { 2, 2 } };

        window = std::make_unique<juce::StandaloneFilterWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            settings.getUserSettings(),
            false, juce::String(), nullptr,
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
    std::unique_ptr<juce::StandaloneFilterWindow> window;
};

} // namespace lumbra

START_JUCE_APPLICATION (lumbra::StandaloneApplication)
