#include "StandaloneWindow.h"

namespace lumbra::standalone
{

namespace
{
    // JUCE's window puts its "Options" button at x 8, 60 wide, 6 below the
    // window's top and 8 less high than the title bar; the program menu
    // follows it at the same height, clear of the centred title.
    constexpr int optionsButtonRight = 8 + 60;
    constexpr int gap = 8;
    constexpr int top = 6;
    constexpr int width = 160;
} // namespace

StandaloneWindow::StandaloneWindow (const juce::String& title,
                                    juce::Colour backgroundColour,
                                    juce::PropertySet* settings,
                                    const juce::Array<PluginInOuts>& channelConfiguration)
    : juce::StandaloneFilterWindow (title, backgroundColour, settings, false,
                                    juce::String(), nullptr, channelConfiguration),
      programBox ([this] { return getAudioProcessor(); })
{
    // Into the title bar, the way JUCE's window adds its own button (the
    // window's own addAndMakeVisible is meant for content and warns).
    juce::Component::addAndMakeVisible (programBox);
    resized();
}

juce::Rectangle<int> StandaloneWindow::programBoxBounds() const
{
    return { optionsButtonRight + gap, top, width, getTitleBarHeight() - 8 };
}

void StandaloneWindow::resized()
{
    juce::StandaloneFilterWindow::resized();
    programBox.setBounds (programBoxBounds());
}

} // namespace lumbra::standalone
