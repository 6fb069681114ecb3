#pragma once

#include "AllpassDelay.h"
#include "DelayLine.h"
#include "RandomModulator.h"
#include "YimEq.h"

#include <array>
#include <atomic>

namespace lumbra
{

/** The plate: per side a one-second pre-delay and an equaliser in front of
    four modulated, damped comb lines in parallel with an inverse all-pass
    feeding an all-pass branch, then five all-passes in series.

    The parameter fields (roomSize, preDelay, realStereo and the equalisers'
    gain controls) are relaxed atomics written by other threads.  They live
    as long as the network object itself: build() replaces the delay lines,
    modulators and filter states, never the fields, so a parameter write
    racing with a rebuild always lands in valid memory.
*/
class PlateNetwork
{
public:
    static constexpr int numCombs = 4;
    static constexpr int numSeries = 5;

    /** Every block whose state a rebuild discards.  A new set is built
        completely before it replaces the current one, so an allocation
        failure leaves the running plate untouched. */
    struct Sections
    {
        DelayLine preDelayLeft, preDelayRight;
        std::array<DelayLine, numCombs> combsLeft, combsRight;
        RandomModulator inverseModLeft, inverseModRight;
        std::array<RandomModulator, numCombs> combDelayModsLeft, combDelayModsRight;
        std::array<RandomModulator, numCombs> combDampModsLeft, combDampModsRight;
        std::array<AllpassDelay, numSeries> seriesAllpassesLeft, seriesAllpassesRight;
        AllpassDelay inverseAllpassLeft, inverseAllpassRight;
        AllpassDelay branchAllpassLeft, branchAllpassRight;
    };

    PlateNetwork();

    /** Builds every section for plateRate (whole hertz) and restores the
        defaults.  Allocates; runs on the audio thread between samples. */
    void build (float plateRate);

    /** Runs one sample of the network.  netL and netR are the inputs after
        the equalisers; returns the wet pair in sumL and sumR. */
    void process (float netL, float netR, float& sumL, float& sumR) noexcept;

    /** Forms the network input from the dithered input pair. */
    void formInput (float inL, float inR, float& netL, float& netR) noexcept;

    /** 100 / 2^((4 - i) / 5): 57.434917, 65.975395, 75.785828, 87.055061, 100 ms. */
    static float baseDelayMs (int index) noexcept;

    float baseDelaysMs[numSeries] {};
    Sections sections;
    YimEq eqLeft, eqRight;
    float previousOutput[2] { 0.0f, 0.0f };
    std::atomic<float> roomSize { 0.5f };
    std::atomic<float> preDelay { 0.0f };
    std::atomic<bool> realStereo { false };
};

} // namespace lumbra
