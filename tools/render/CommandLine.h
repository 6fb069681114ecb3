#pragma once

#include "RenderOptions.h"

#include <vector>

namespace lumbra::render
{

/** Reads the arguments (without the program name) into options.  Throws
    UsageError when the command line cannot be read, RenderFailure for a
    value of the wrong form (a --set or --tail value that is not a number
    in range). */
RenderOptions parseCommandLine (const std::vector<juce::String>& arguments);

/** The text --help prints. */
juce::String helpText();

/** Reads a decimal number, the whole text and nothing else: no hex, no
    "nan" or "inf", no blanks.  Returns nothing for anything else. */
std::optional<double> parseDecimal (const juce::String& text);

} // namespace lumbra::render
