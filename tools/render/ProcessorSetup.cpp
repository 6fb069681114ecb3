/*
 * Turns the option strings into calls on the processor. applyOptions loads the state file, selects
 * a program and sets parameters, resolving each program or parameter through findProgram or
 * findParameter, which accept either an index or a name. Indexes are read by parseIndex and
 * checked against the processor's counts, while names are matched without regard to case. The two
 * describe functions list the same numbering that the lookups accept, and a failed lookup is a
 * RenderFailure that points to the matching --list option.
 */
#include "ProcessorSetup.h"

#include "RenderError.h"

#include <StateDocument.h>

#include <limits>

namespace lumbra::render
{

// The processor offers its parameters through JUCE's index-based calls only.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
    constexpr int firstNamedParameter = 1;

    /** A whole, unsigned decimal number, or nothing.  One too long for an
        int reads as the largest int: out of range either way. */
    std::optional<int> parseIndex (const juce::String& text)
    {
        // Rejects signs, blanks and empty text, so "-1" or " 3" is looked up as a name instead.
        if (text.isEmpty() || ! text.containsOnly ("0123456789"))
            return std::nullopt;

        // Leading zeros are ignored, so "0007" reads as 7; beyond nine digits the value could
        // overflow an int, so "12345678901" becomes INT_MAX, which every bounds check rejects.
        if (text.trimCharactersAtStart ("0").length() > 9)
            return std::numeric_limits<int>::max();

        return text.getIntValue();
    }

    /** A parameter name in the form names are compared: lower case, with
        '-' and '_' read as the spaces that are awkward to type in a shell. */
    juce::String comparableParameterName (const juce::String& name)
    {
        // "Dry_Wet" and "dry-wet" both become "dry wet"; trim also drops the spaces that a leading
        // or trailing '-' turns into.
        return name.toLowerCase().replaceCharacters ("-_", "  ").trim();
    }

    /** The same test the processor applies before it takes a state: a
        block that unwraps to a document whose root is "yim". */
    bool processorWouldAccept (const juce::MemoryBlock& state)
    {
        const auto root = StateDocument::unwrap (state.getData(), (int) state.getSize());
        return root != nullptr && root->getTagName().equalsIgnoreCase ("yim");
    }
} // namespace

int findProgram (YimCore& processor, const juce::String& numberOrName)
{
    const int numPrograms = processor.getNumPrograms();

    // Text that reads as a number is taken as an index and never as a name, so a program whose
    // name is all digits can be reached only by its index.
    if (const auto index = parseIndex (numberOrName))
    {
        if (*index >= numPrograms)
            throw RenderFailure ("there is no program " + numberOrName + "; programs are numbered 0 to "
                                 + juce::String (numPrograms - 1) + " (see --list-programs)");
        return *index;
    }

    // Both sides are trimmed and compared without case; when names are duplicated, the lowest
    // index wins.
    for (int index = 0; index < numPrograms; ++index)
        if (processor.getProgramName (index).trim().equalsIgnoreCase (numberOrName.trim()))
            return index;

    throw RenderFailure ("there is no program named '" + numberOrName + "' (see --list-programs)");
}

int findParameter (YimCore& processor, const juce::String& numberOrName)
{
    const int numParameters = processor.getNumParameters();

    if (const auto index = parseIndex (numberOrName))
    {
        if (*index < firstNamedParameter || *index >= numParameters)
            throw RenderFailure ("there is no parameter " + numberOrName + "; parameters are numbered "
                                 + juce::String (firstNamedParameter) + " to " + juce::String (numParameters - 1)
                                 + " (see --list-parameters)");
        return *index;
    }

    const auto wanted = comparableParameterName (numberOrName);

    for (int index = firstNamedParameter; index < numParameters; ++index)
        if (comparableParameterName (processor.getParameterName (index)) == wanted)
            return index;

    throw RenderFailure ("there is no parameter named '" + numberOrName + "' (see --list-parameters)");
}

void loadStateFile (YimCore& processor, const juce::File& stateFile)
{
    const auto path = stateFile.getFullPathName();

    if (stateFile.isDirectory())
        throw RenderFailure ("cannot read the state " + path + ": it is a directory");

    juce::FileInputStream stream (stateFile);

    if (stream.failedToOpen())
        throw RenderFailure ("cannot read the state " + path + ": " + stream.getStatus().getErrorMessage());

    juce::MemoryBlock state;
    stream.readIntoMemoryBlock (state);

    if (! stream.getStatus().wasOk())
        throw RenderFailure ("cannot read the state " + path + ": " + stream.getStatus().getErrorMessage());

    // The size test runs first, so the int casts in processorWouldAccept and below cannot
    // truncate.
    if (state.getSize() > (size_t) std::numeric_limits<int>::max() || ! processorWouldAccept (state))
        throw RenderFailure (path + " is not a Yim-Lumbra state");

    processor.setStateInformation (state.getData(), (int) state.getSize());
}

void applyOptions (YimCore& processor, const RenderOptions& options)
{
    if (options.statePath.has_value())
        loadStateFile (processor, juce::File::getCurrentWorkingDirectory().getChildFile (*options.statePath));

    if (options.program.has_value())
        processor.setCurrentProgram (findProgram (processor, *options.program));

    // A parameter set twice keeps its last value, since the settings are applied in order.
    for (const auto& setting : options.settings)
        processor.setParameter (findParameter (processor, setting.parameter), setting.value);
}

juce::String describePrograms (YimCore& processor)
{
    juce::String text;

    for (int index = 0; index < processor.getNumPrograms(); ++index)
        text << index << ": " << processor.getProgramName (index) << "\n";

    return text;
}

juce::String describeParameters (YimCore& processor)
{
    juce::String text;

    // Starts at firstNamedParameter, as findParameter does, so the numbers listed are the ones
    // --set accepts.
    for (int index = firstNamedParameter; index < processor.getNumParameters(); ++index)
        text << index << ": " << processor.getParameterName (index) << " = " << processor.getParameterText (index) << "\n";

    return text;
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

} // namespace lumbra::render
