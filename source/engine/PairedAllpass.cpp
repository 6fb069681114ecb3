/*
 * Builds a PairedAllpass from two AllpassDelay sections of one length: each side's coefficient and
 * reader are copied, and the two sample buffers are interleaved into one.
 */
#include "PairedAllpass.h"

#include <cassert>

namespace lumbra
{

PairedAllpass::PairedAllpass (AllpassDelay& left, AllpassDelay& right)
    : length (left.getLength()),
      writeIndex (left.getWriteIndex()),
      coefficient { left.coefficient, right.coefficient },
      reader { left.getReader(), right.getReader() }
{
    assert (right.getLength() == length);
    assert (right.getWriteIndex() == writeIndex);

    // Two slots per sample, so both sides fit in one buffer.
    memory.assign (2 * (size_t) length, 0.0f);

    for (int j = 0; j < length; ++j)
    {
        memory[2 * (size_t) j] = left.data()[j];
        memory[2 * (size_t) j + 1] = right.data()[j];
    }
}

} // namespace lumbra
