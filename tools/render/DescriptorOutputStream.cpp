#include "DescriptorOutputStream.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace lumbra::render
{

namespace
{
    constexpr size_t bufferSize = 64 * 1024;
}

DescriptorOutputStream::DescriptorOutputStream (int descriptorToOwn)
    : descriptor (descriptorToOwn), buffer (bufferSize)
{
}

DescriptorOutputStream::~DescriptorOutputStream()
{
    if (descriptor >= 0)
    {
        flushBuffer();
        ::close (descriptor);
    }
}

void DescriptorOutputStream::fail (int error) noexcept
{
    // The first failure is the one worth reporting; later ones follow from it.
    if (errorNumber == 0)
        errorNumber = error;
}

bool DescriptorOutputStream::writeOut (const char* data, size_t numBytes)
{
    if (failed())
        return false;

    while (numBytes > 0)
    {
        const auto written = ::write (descriptor, data, numBytes);

        if (written < 0)
        {
            if (errno == EINTR)
                continue;

            fail (errno);
            return false;
        }

        // A partial write is not an error yet: the next call either takes
        // the rest or says why it cannot.
        data += written;
        numBytes -= (size_t) written;
    }

    return true;
}

bool DescriptorOutputStream::flushBuffer()
{
    const auto pending = bytesInBuffer;
    bytesInBuffer = 0;
    return writeOut (buffer.data(), pending);
}

void DescriptorOutputStream::flush()
{
    flushBuffer();
}

bool DescriptorOutputStream::setPosition (juce::int64 newPosition)
{
    if (! flushBuffer())
        return false;

    if (::lseek (descriptor, (off_t) newPosition, SEEK_SET) < 0)
    {
        fail (errno);
        return false;
    }

    position = newPosition;
    return true;
}

juce::int64 DescriptorOutputStream::getPosition()
{
    return position;
}

bool DescriptorOutputStream::write (const void* data, size_t numBytes)
{
    if (failed())
        return false;

    const auto* bytes = static_cast<const char*> (data);

    if (bytesInBuffer + numBytes > buffer.size() && ! flushBuffer())
        return false;

    if (numBytes >= buffer.size())
    {
        if (! writeOut (bytes, numBytes))
            return false;
    }
    else
    {
        std::memcpy (buffer.data() + bytesInBuffer, bytes, numBytes);
        bytesInBuffer += numBytes;
    }

    position += (juce::int64) numBytes;
    return true;
}

bool DescriptorOutputStream::finish()
{
    flushBuffer();

    // fsync so that a crash right after the caller's rename cannot leave an
    // empty file under the output's name; close reports late write errors
    // of some file systems.
    if (! failed() && ::fsync (descriptor) != 0)
        fail (errno);

    if (::close (descriptor) != 0)
        fail (errno);

    descriptor = -1;
    return ! failed();
}

juce::String DescriptorOutputStream::describeFailure() const
{
    return failed() ? juce::String (std::strerror (errorNumber)) : juce::String();
}

} // namespace lumbra::render
