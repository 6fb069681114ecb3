/*
 * Rebuilds both shelves for a new sample rate, which also empties their history and coefficient
 * caches, and resets both controls to 0 dB.
 */
#include "YimEq.h"

namespace lumbra
{

void YimEq::rebuild (float sampleRate) noexcept
{
    highShelf = ShelvingFilter (ShelvingFilter::Shape::highShelf, sampleRate);
    lowShelf = ShelvingFilter (ShelvingFilter::Shape::lowShelf, sampleRate);
    lowShelfGain.store (0.5f, std::memory_order_relaxed);
    highShelfGain.store (0.5f, std::memory_order_relaxed);
    lowShelfFrequency = 1000.0f;
    highShelfFrequency = 200.0f;
}

} // namespace lumbra
