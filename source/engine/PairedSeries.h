#pragma once

#include "AllpassDelay.h"

#include <array>
#include <cstddef>
#include <vector>

namespace lumbra
{

/** The five series all-passes of the plate's two sides as pairs.  The left
    and the right section of a stage are built alike (one length, one
    coefficient) and step together, so one running index serves both and
    their samples sit side by side in one buffer: a step of both is one
    eight-byte load and store, with AllpassDelay::processSeries()'s
    arithmetic in each lane.
*/
class PairedSeries
{
public:
    static constexpr int numStages = 5;

    PairedSeries() = default;

    /** Takes over the stages of both sides, content and running index
        included.  Each stage must have the same length, index and
        coefficient on both sides, as stages built alike do. */
    PairedSeries (std::array<AllpassDelay, numStages>& left, std::array<AllpassDelay, numStages>& right);

    /** The first slot of stage k's buffer: sample j of the left side at
        slot 2 j, of the right side at 2 j + 1. */
    float* pairsOf (int k) noexcept { return memory.data() + offset[(size_t) k]; }

    size_t getMemorySamples() const noexcept { return memory.size(); }

    std::array<int, numStages> length {}, index {};
    std::array<float, numStages> coefficient {};

private:
    std::vector<float> memory;
    std::array<std::ptrdiff_t, numStages> offset {};
};

} // namespace lumbra
