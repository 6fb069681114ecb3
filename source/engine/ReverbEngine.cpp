#include "ReverbEngine.h"

#include <atomic>

namespace lumbra
{

namespace
{
    using FastEngine = BasicReverbEngine<FastPlateNetwork>;

    // Every function the loops call is inlined into them, so each copy runs
    // entirely on its own instruction set.  The arithmetic is the same IEEE
    // single-precision arithmetic in either (no fused multiply-adds: the
    // whole project is built with -ffp-contract=off and AVX2 alone does not
    // enable FMA), so both give the same bits.

    [[gnu::always_inline]] inline void stereoLoop (FastEngine& engine, float* left, float* right, int numSamples) noexcept
    {
        for (int n = 0; n < numSamples; ++n)
            engine.process (left + n, right + n);
    }

    [[gnu::always_inline]] inline void monoLoop (FastEngine& engine, float* mono, int numSamples) noexcept
    {
        for (int n = 0; n < numSamples; ++n)
            engine.process (mono + n, mono + n);
    }

    void stereoBaseline (FastEngine& e, float* l, float* r, int n) noexcept { stereoLoop (e, l, r, n); }
    void monoBaseline (FastEngine& e, float* m, int n) noexcept { monoLoop (e, m, n); }

    __attribute__ ((target ("avx2")))
    void stereoAvx2 (FastEngine& e, float* l, float* r, int n) noexcept { stereoLoop (e, l, r, n); }

    __attribute__ ((target ("avx2")))
    void monoAvx2 (FastEngine& e, float* m, int n) noexcept { monoLoop (e, m, n); }

    bool processorHasAvx2() noexcept
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2");
    }

    std::atomic<LaneInstructionSet>& chosenInstructionSet() noexcept
    {
        static std::atomic<LaneInstructionSet> chosen { processorHasAvx2() ? LaneInstructionSet::avx2
                                                                          : LaneInstructionSet::baseline };
        return chosen;
    }
} // namespace

LaneInstructionSet getLaneInstructionSet() noexcept
{
    return chosenInstructionSet().load (std::memory_order_relaxed);
}

bool supportsLaneInstructionSet (LaneInstructionSet set) noexcept
{
    return set == LaneInstructionSet::baseline || processorHasAvx2();
}

void setLaneInstructionSet (LaneInstructionSet set) noexcept
{
    if (supportsLaneInstructionSet (set))
        chosenInstructionSet().store (set, std::memory_order_relaxed);
}

template <>
void BasicReverbEngine<FastPlateNetwork>::processBlock (float* left, float* right, int numSamples) noexcept
{
    if (getLaneInstructionSet() == LaneInstructionSet::avx2)
        stereoAvx2 (*this, left, right, numSamples);
    else
        stereoBaseline (*this, left, right, numSamples);
}

template <>
void BasicReverbEngine<FastPlateNetwork>::processBlock (float* mono, int numSamples) noexcept
{
    if (getLaneInstructionSet() == LaneInstructionSet::avx2)
        monoAvx2 (*this, mono, numSamples);
    else
        monoBaseline (*this, mono, numSamples);
}

template class BasicReverbEngine<FastPlateNetwork>;
template class BasicReverbEngine<PlateNetwork>;

} // namespace lumbra
