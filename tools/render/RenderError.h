#pragma once

#include <juce_core/juce_core.h>

#include <stdexcept>

namespace lumbra::render
{

/** Something that stops a render.  main() reports it as one line,
    "lumbra-render: <message>", and exits with exitStatus(). */
class RenderError  : public std::runtime_error
{
public:
    int exitStatus() const noexcept  { return status; }

protected:
    RenderError (const juce::String& message, int exitStatusToUse)
        : std::runtime_error (message.toStdString()), status (exitStatusToUse) {}

private:
    int status;
};

/** The command line itself cannot be read: an unknown option, an option
    without its argument, or the wrong number of file names.  Exit status 2,
    as shell tools use for misuse. */
class UsageError  : public RenderError
{
public:
    explicit UsageError (const juce::String& message)  : RenderError (message, 2) {}
};

/** Anything else: a value or name the processor does not have, a file that
    cannot be read or written.  Exit status 1. */
class RenderFailure  : public RenderError
{
public:
    explicit RenderFailure (const juce::String& message)  : RenderError (message, 1) {}
};

} // namespace lumbra::render
