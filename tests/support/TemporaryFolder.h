#pragma once

#include <juce_core/juce_core.h>

#include <stdlib.h>

namespace lumbra::test
{

/** Makes a new, empty folder in the temporary directory and returns it, or
    an invalid file when none could be made.  The name is chosen and the
    folder created in one step (mkdtemp): tests run side by side in
    separate processes, and two that picked a name not yet taken and then
    created it would share one folder. */
inline juce::File makeTemporaryFolder (const juce::String& prefix)
{
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile (prefix + "-XXXXXX").getFullPathName().toStdString();

    if (::mkdtemp (pattern.data()) == nullptr)
        return {};

    return juce::File (juce::String (pattern));
}

} // namespace lumbra::test
