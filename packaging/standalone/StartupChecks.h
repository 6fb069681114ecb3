#pragma once

#include <optional>
#include <string>

namespace lumbra::standalone
{

/** What the command line asks for before anything of the application
    starts: the answer is printed and the program ends with the status
    returned.  Nothing when the application should start. */
std::optional<int> answerCommandLine (int argc, const char* const* argv);

/** Why no window can be opened (no DISPLAY, no X server behind it, no X
    library), or nothing when the X display opens.  Checked before JUCE
    starts: JUCE's window system would otherwise dereference the display
    it failed to open. */
std::optional<std::string> describeDisplayProblem();

/** The usage text --help prints. */
const char* helpText();

} // namespace lumbra::standalone
