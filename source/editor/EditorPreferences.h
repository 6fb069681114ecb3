#pragma once

#include <juce_core/juce_core.h>

namespace lumbra::editorPreferences
{

/** The editor sizes a user can choose, in percent of its design size. */
constexpr int scaleChoices[] { 100, 125, 150, 200, 300 };

/** Whether `percent` is one of scaleChoices. */
bool isScaleChoice (int percent) noexcept;

/** The user's editor preferences: "YIM-Lumbra-Editor.settings" in
    $XDG_CONFIG_HOME when that is an absolute path, otherwise in
    ~/.config.  It belongs to the user, not to a project: the plug-in's
    state never holds it, and it never touches the sound. */
juce::File defaultFile();

/** The chosen editor size from a preferences file; 100 when the file is
    missing, unreadable or holds no valid choice. */
int readScalePercent (const juce::File& file);

/** Writes the chosen size ("scale=<percent>") in place of the file, through
    a temporary file beside it so that a reader never sees half a file.
    Returns false for a value that is no choice or when it cannot write. */
bool writeScalePercent (const juce::File& file, int percent);

} // namespace lumbra::editorPreferences
