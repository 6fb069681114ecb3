/*
 * Stores the editor's chosen size as one "scale=<percent>" line in a per-user settings file.
 * defaultFile picks where that file lives. readScalePercent takes the first line that holds a
 * listed choice and otherwise falls back to 100. writeScalePercent replaces the whole file by way
 * of a temporary file beside it.
 */
#include "EditorPreferences.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace lumbra::editorPreferences
{

namespace
{
    const char* const fileName = "YIM-Lumbra-Editor.settings";
    const char* const scaleKey = "scale=";

    // A preferences file is a few bytes; anything far larger is not ours.
    constexpr juce::int64 largestFileSize = 4096;
}

bool isScaleChoice (int percent) noexcept
{
    return std::find (std::begin (scaleChoices), std::end (scaleChoices), percent) != std::end (scaleChoices);
}

juce::File defaultFile()
{
    const auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});

    const auto folder = juce::File::isAbsolutePath (configHome)
                            ? juce::File (configHome)
                            : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config");

    return folder.getChildFile (fileName);
}

int readScalePercent (const juce::File& file)
{
    // A missing file, or one over 4096 bytes, is never read and gives the default of 100.
    if (! file.existsAsFile() || file.getSize() > largestFileSize)
        return 100;

    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());

    for (const auto& line : lines)
    {
        const auto trimmed = line.trim();

        if (trimmed.startsWith (scaleKey))
        {
            const auto value = trimmed.substring ((int) std::strlen (scaleKey));

            // The digit and length checks turn away signs, spaces and oversized numbers before
            // conversion: "scale=125" gives 125, while "scale=-125" or "scale=1250" passes on to
            // the next line.
            if (value.containsOnly ("0123456789") && value.length() <= 3 && isScaleChoice (value.getIntValue()))
                return value.getIntValue();
        }
    }

    return 100;
}

bool writeScalePercent (const juce::File& file, int percent)
{
    // The folder must exist for the temporary file to be made beside the target, so a folder that
    // cannot be created fails the write.
    if (! isScaleChoice (percent) || ! file.getParentDirectory().createDirectory())
        return false;

    juce::TemporaryFile temporary (file);

    if (! temporary.getFile().replaceWithText (juce::String (scaleKey) + juce::String (percent) + "\n", false, false, "\n"))
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}

} // namespace lumbra::editorPreferences
