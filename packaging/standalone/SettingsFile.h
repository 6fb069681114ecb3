#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace lumbra::standalone
{

/** Where the application keeps its settings: ~/.config/YIM-Lumbra.settings. */
juce::PropertiesFile::Options settingsFileOptions (const juce::String& applicationName);

/** Makes sure a settings file that cannot be read is not silently replaced
    by the defaults at exit: it is moved aside to "<name>.bad" (or
    "<name>.2.bad" and so on) and the user is told on stderr.  Should the move
    fail, the options are made read-only, so that the file stays as it is.
    Does nothing for a readable or missing file. */
void setAsideUnreadableSettings (juce::PropertiesFile::Options& options);

} // namespace lumbra::standalone
