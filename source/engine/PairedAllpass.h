#pragma once

#include "AllpassDelay.h"

#include <vector>

namespace lumbra
{

/** An interpolated all-pass section of each of the plate's two sides as a
    pair.  Both sections are built alike (one length) and written together,
    so one write index serves both and their samples sit side by side in
    one buffer: left sample j at slot 2 j, right at 2 j + 1.  Each side
    keeps its own coefficient and interpolated read (indexes and state), as
    AllpassDelay has them.
*/
class PairedAllpass
{
public:
    PairedAllpass() = default;

    /** Takes over two sections of one length and one write index, content
        and reader state included. */
    PairedAllpass (AllpassDelay& left, AllpassDelay& right);

    float* pairs() noexcept { return memory.data(); }
    size_t getMemorySamples() const noexcept { return memory.size(); }

    int length = 0;
    int writeIndex = 0;
    float coefficient[2] {};
    InterpolatedRead reader[2];

private:
    std::vector<float> memory;
};

} // namespace lumbra
