/*
 * Lays the eight lines' buffers end to end in one zeroed block and copies each line's length and
 * damping scale into its lane.
 */
#include "CombLanes.h"

namespace lumbra
{

CombLanes::CombLanes (const std::array<const DelayLine*, lanes::count>& lines)
{
    int total = 0;

    for (int lane = 0; lane < lanes::count; ++lane)
    {
        const DelayLine& line = *lines[(size_t) lane];
        // A lane starts where the earlier lanes end: lengths 100 and 120 put lane 1 at 100.
        offset[lane] = total;
        length[lane] = line.getLength();
        // Precomputed for the (length - 2) * amount + 1 delay formula.
        lengthMinusTwo[lane] = static_cast<float> (line.getLength() - 2);
        longest[lane] = static_cast<float> (line.getLength());
        dampingScale[lane] = line.dampingScale;
        total += line.getLength();
    }

    memory.assign ((size_t) total, 0.0f);
}

} // namespace lumbra
