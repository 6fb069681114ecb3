#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace lumbra::render
{

/** A buffered output stream onto an open file descriptor, which it owns.

    Unlike juce::FileOutputStream it keeps writing after a partial write
    (a disk that fills up takes part of a block and refuses the rest with
    the reason on the next call) and remembers the system's error, so that
    a failure can be reported as the system gives it ("No space left on
    device", "File too large") rather than as a bare false. */
class DescriptorOutputStream  : public juce::OutputStream
{
public:
    explicit DescriptorOutputStream (int descriptorToOwn);
    ~DescriptorOutputStream() override;

    void flush() override;
    bool setPosition (juce::int64 newPosition) override;
    juce::int64 getPosition() override;
    bool write (const void* data, size_t numBytes) override;

    /** Writes out the buffer, makes the data durable and closes the
        descriptor.  False, with the reason kept, when any of it failed
        now or earlier. */
    bool finish();

    bool failed() const noexcept              { return errorNumber != 0; }

    /** The system's description of the first failure, or an empty text. */
    juce::String describeFailure() const;

private:
    bool writeOut (const char* data, size_t numBytes);
    bool flushBuffer();
    void fail (int error) noexcept;

    int descriptor;
    std::vector<char> buffer;
    size_t bytesInBuffer = 0;
    juce::int64 position = 0;
    int errorNumber = 0;

    JUCE_DECLARE_NON_COPYABLE (DescriptorOutputStream)
};

} // namespace lumbra::render
