#include "ReverbEngine.h"

#include <cmath>

namespace lumbra
{

float ReverbEngine::effectiveSampleRate (float sampleRate) noexcept
{
    if (! (sampleRate > 0.0f))
        return defaultSampleRate;   // zero, negative or not a number

    if (sampleRate < minimumSampleRate)
        return minimumSampleRate;

    if (sampleRate > maximumSampleRate)
        return maximumSampleRate;   // also +infinity

    return sampleRate;
}

void ReverbEngine::initialize (float sampleRate)
{
    const float rate = effectiveSampleRate (sampleRate);
    const float plateRate = std::trunc (rate);

    plate.build (plateRate);   // may throw before anything is replaced

    drySmoother = ParameterSmoother (rate);
    dither = RandomModulator (rate, 1);

    for (int channel = 0; channel < 2; ++channel)
    {
        outputPeaks[channel].store (0.0f, std::memory_order_relaxed);
        meterLevels[channel].store (0.0f, std::memory_order_relaxed);
    }

    dryLevel.store (1.0f, std::memory_order_relaxed);
    wetLevel.store (0.5f, std::memory_order_relaxed);
    stereoWidth.store (1.0f, std::memory_order_relaxed);
    power.store (1.0f, std::memory_order_relaxed);

    builtRate = rate;
    initialized = true;
}

size_t ReverbEngine::getMemoryBytes() const noexcept
{
    const auto& s = plate.sections;
    size_t samples = (size_t) s.preDelayLeft.getLength() + (size_t) s.preDelayRight.getLength();

    for (size_t i = 0; i < PlateNetwork::numCombs; ++i)
        samples += (size_t) s.combsLeft[i].getLength() + (size_t) s.combsRight[i].getLength();

    for (size_t i = 0; i < PlateNetwork::numSeries; ++i)
        samples += (size_t) s.seriesAllpassesLeft[i].getLength() + (size_t) s.seriesAllpassesRight[i].getLength();

    samples += (size_t) s.inverseAllpassLeft.getLength() + (size_t) s.inverseAllpassRight.getLength()
             + (size_t) s.branchAllpassLeft.getLength() + (size_t) s.branchAllpassRight.getLength();

    return samples * sizeof (float) + sizeof (ReverbEngine);
}

} // namespace lumbra
