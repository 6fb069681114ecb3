#pragma once

#include "ProgramBox.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace lumbra::standalone
{

/** JUCE's stand-alone window with the program menu in its title bar, right
    of the "Options" button: without a host, this is where the user finds
    the processor's programs.  The editor below keeps its own size and look. */
class StandaloneWindow  : public juce::StandaloneFilterWindow
{
public:
    StandaloneWindow (const juce::String& title,
                      juce::Colour backgroundColour,
                      juce::PropertySet* settings,
                      const juce::Array<PluginInOuts>& channelConfiguration);

    void resized() override;

    ProgramBox& getProgramBox() noexcept    { return programBox; }

    /** Where the program menu sits, in the window's logical coordinates. */
    juce::Rectangle<int> programBoxBounds() const;

private:
    ProgramBox programBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneWindow)
};

} // namespace lumbra::standalone
