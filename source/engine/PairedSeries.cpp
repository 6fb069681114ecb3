/*
 * Packs the five left and right series stages into one buffer in two passes. The first pass sets
 * each stage's offset and shared length, index and coefficient, and sizes the buffer. The second
 * pass interleaves both sides' samples.
 */
#include "PairedSeries.h"

#include <cassert>

namespace lumbra
{

PairedSeries::PairedSeries (std::array<AllpassDelay, numStages>& left, std::array<AllpassDelay, numStages>& right)
{
    std::size_t samples = 0;

    for (int k = 0; k < numStages; ++k)
    {
        const auto at = (size_t) k;
        assert (left[at].getLength() == right[at].getLength());
        assert (left[at].seriesIndex() == right[at].seriesIndex());
        assert (left[at].coefficient == right[at].coefficient);

        // Each stage takes two slots per sample. For example, lengths 3 and 5 give offsets 0 and 6
        // and a 16-slot buffer.
        offset[at] = (std::ptrdiff_t) samples;
        length[at] = left[at].getLength();
        index[at] = left[at].seriesIndex();
        coefficient[at] = left[at].coefficient;
        samples += 2 * (size_t) length[at];
    }

    memory.assign (samples, 0.0f);

    for (int k = 0; k < numStages; ++k)
    {
        const auto at = (size_t) k;
        // pairsOf reads memory.data(), so this pass must come after the assign.
        float* const pairs = pairsOf (k);

        for (int j = 0; j < length[at]; ++j)
        {
            pairs[2 * j] = left[at].data()[j];
            pairs[2 * j + 1] = right[at].data()[j];
        }
    }
}

} // namespace lumbra
