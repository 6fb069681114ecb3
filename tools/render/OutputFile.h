#pragma once

#include "DescriptorOutputStream.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace lumbra::render
{

/** The output while it is written: a temporary file in the destination's
    folder that takes the destination's place only when commit() succeeds.
    Until then an existing destination is left as it is, and the
    temporary file is removed when this object goes away without a commit,
    or when the program is stopped by SIGINT, SIGTERM or SIGHUP (a signal
    the caller has set to be ignored, as nohup does with SIGHUP, stays
    ignored).

    A destination that is a symbolic link is followed, even when what it
    points to does not exist yet: the file it leads to is written and the
    link stays.  An existing file that is replaced keeps its permissions
    (and, where the system allows, its owner and group).  Refused, as a
    shell or rm would hesitate: a file without write permission, and a
    file with further hard links, which a renamed-in file would split
    from the other names. */
class OutputFile
{
public:
    /** Creates the temporary file.  Throws RenderFailure, naming the
        destination, when that exists as anything but a regular file (a
        folder, a device, a pipe), is refused as above, or its folder
        cannot take a new file. */
    explicit OutputFile (const juce::File& destination);
    ~OutputFile();

    /** A stream onto the temporary file that may be handed to an owner
        (JUCE's audio writers delete theirs) without closing the file. */
    std::unique_ptr<juce::OutputStream> createStream();

    /** Writes out what is buffered, makes it durable and renames the
        temporary file onto the destination.  Throws RenderFailure when
        any write failed or the rename fails; the temporary file is then
        removed as usual. */
    void commit();

    /** The message for a write that failed: the system's reason when the
        file refused the bytes, else the encoder's refusal. */
    juce::String describeWriteFailure() const;

private:
    void removeTemporaryFile();
    juce::String describeError (const juce::String& what) const;

    juce::File requestedDestination;
    juce::File destination;
    juce::File temporary;
    std::unique_ptr<DescriptorOutputStream> stream;
    bool committed = false;

    JUCE_DECLARE_NON_COPYABLE (OutputFile)
};

/** True when both names lead, through any links, to one file: the same
    device and inode.  False when either does not exist. */
bool refersToSameFile (const juce::File& a, const juce::File& b);

} // namespace lumbra::render
