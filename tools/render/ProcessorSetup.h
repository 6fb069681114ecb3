#pragma once

#include "RenderOptions.h"

#include <YimCore.h>

namespace lumbra::render
{

/** Sets the processor up as the options ask: the state file first (it
    brings its own programs and current program), then the program, then
    each --set in the order given, so that a setting is never undone by the
    program that follows it.  Throws RenderFailure for a state the
    processor would refuse, or a program or parameter it does not have. */
void applyOptions (YimCore& processor, const RenderOptions& options);

/** The programs, one "N: Name" line each. */
juce::String describePrograms (YimCore& processor);

/** Parameters 1 to 9 (0 is unnamed and has no effect), one
    "N: name = value" line each, with the value as the processor shows it. */
juce::String describeParameters (YimCore& processor);

/** The program index that text names: a number from 0, or a name in any
    case.  Throws RenderFailure when there is none. */
int findProgram (YimCore& processor, const juce::String& numberOrName);

/** The parameter index that text names: a number from 1, or a name in any
    case, with '-' or '_' standing for a space.  Throws RenderFailure when
    there is none. */
int findParameter (YimCore& processor, const juce::String& numberOrName);

/** Loads a state file into the processor.  Throws RenderFailure when the
    file cannot be read or holds a state the processor would refuse (it
    would ignore it without a word). */
void loadStateFile (YimCore& processor, const juce::File& stateFile);

} // namespace lumbra::render
