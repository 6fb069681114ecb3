// Other threads write the engine's parameter fields and the level meter
// reads and lowers its peaks while the audio thread processes and rebuilds
// the engine for new sample rates.  Run under ThreadSanitizer in CI: any
// access to memory a rebuild has freed, or any unsynchronised access to a
// shared field, is reported there.

#include "ReverbEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using namespace lumbra;

TEST (EngineConcurrency, ParameterWritesAndMeterReadsRaceSafelyWithProcessingAndRebuilds)
{
    ReverbEngine engine;
    engine.initialize (44100.0f);
    std::atomic<bool> running { true };

    std::thread parameters ([&] {
        for (unsigned n = 0; running.load(); ++n)
        {
            const float v = (float) (n % 101) / 100.0f;
            engine.dryLevel = v;
            engine.wetLevel = 1.0f - v;
            engine.stereoWidth = v;
            engine.power = (n % 7 == 0) ? 0.0f : 1.0f;
            engine.plate.roomSize = 0.1f + 0.9f * v;
            engine.plate.preDelay = v;
            engine.plate.realStereo = (n % 2) == 0;
            engine.plate.eqLeft.lowShelfGain = v * 0.5f;
            engine.plate.eqRight.lowShelfGain = v * 0.5f;
            engine.plate.eqLeft.highShelfGain = 0.5f - v * 0.5f;
            engine.plate.eqRight.highShelfGain = 0.5f - v * 0.5f;
        }
    });

    std::thread meter ([&] {
        while (running.load())
            for (int channel = 0; channel < 2; ++channel)
            {
                const float peak = engine.outputPeaks[channel].load (std::memory_order_relaxed);
                engine.meterLevels[channel].store (peak, std::memory_order_relaxed);
                engine.outputPeaks[channel].store (peak * 0.5f, std::memory_order_relaxed);
            }
    });

    const float rates[] = { 48000.0f, 96000.0f, 22050.0f, 44100.0f };
    std::vector<float> left (256), right (256);
    bool allFinite = true;

    for (int block = 0; block < 400; ++block)
    {
        if (block % 50 == 49)
            engine.initialize (rates[(block / 50) % 4]);

        for (size_t n = 0; n < left.size(); ++n)
            left[n] = right[n] = std::sin (0.01f * (float) (block * 256 + (int) n));

        engine.processBlock (left.data(), right.data(), (int) left.size());
        allFinite = allFinite && std::isfinite (left[0]) && std::isfinite (right[255]);
    }

    running = false;
    parameters.join();
    meter.join();

    EXPECT_TRUE (allFinite);
}
