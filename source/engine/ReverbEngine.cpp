#include "ReverbEngine.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <immintrin.h>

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

    constexpr int maxChunk = FastPlateNetwork::maxChunk;

    [[gnu::always_inline]] inline bool sameBits (float a, float b) noexcept
    {
        std::uint32_t x, y;
        std::memcpy (&x, &a, sizeof (x));
        std::memcpy (&y, &b, sizeof (y));
        return x == y;
    }

    /** raisePeak() for each of the magnitudes in turn, with one load and at
        most one store.  Four lanes each follow the rule over every fourth
        magnitude, then the lanes and the rest are taken in turn: the rule
        keeps the largest magnitude that is a number, so the order does not
        change the result, and some magnitude reached the running peak
        exactly when one reached the peak it started from. */
    [[gnu::always_inline]] inline void raisePeakOver (std::atomic<float>& peak, const float* values, int n) noexcept
    {
        const float start = peak.load (std::memory_order_relaxed);
        const __m128 magnitudeBits = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        const __m128 startLanes = _mm_set1_ps (start);
        __m128 lanes = startLanes, reached = _mm_setzero_ps();
        int i = 0;

        for (; i + 4 <= n; i += 4)
        {
            const __m128 magnitude = _mm_and_ps (_mm_loadu_ps (values + i), magnitudeBits);
            const __m128 higher = _mm_cmpge_ps (magnitude, lanes);
            lanes = _mm_or_ps (_mm_and_ps (higher, magnitude), _mm_andnot_ps (higher, lanes));
            reached = _mm_or_ps (reached, _mm_cmpge_ps (magnitude, startLanes));
        }

        float p = start;
        bool raised = _mm_movemask_ps (reached) != 0;
        alignas (16) float laneValues[4];
        _mm_store_ps (laneValues, lanes);

        for (const float value : laneValues)
            p = value >= p ? value : p;

        for (; i < n; ++i)
        {
            const float magnitude = std::fabs (values[i]);
            const bool higher = magnitude >= p;
            p = higher ? magnitude : p;
            raised = raised || magnitude >= start;
        }

        if (raised)
            peak.store (p, std::memory_order_relaxed);
    }

    /** The dither for n samples: RandomModulator::nextRandom() * 1e-9 in
        turn.  Only the generator's multiply runs one after the other; the
        conversions run over the block. */
    [[gnu::always_inline]] inline void ditherOver (RandomModulator& dither, float* u, int n) noexcept
    {
        std::int32_t states[maxChunk];
        auto state = static_cast<std::uint32_t> (dither.state);

        for (int i = 0; i < n; ++i)
        {
            state = state * 16807u;
            states[i] = static_cast<std::int32_t> (state & 0x7FFFFFFFu);
        }

        dither.state = static_cast<std::int32_t> (state);

        for (int i = 0; i < n; ++i)
            u[i] = static_cast<float> (states[i]) * 0x1p-31f * 1e-9f;
    }

    /** The dry smoother's gains for n samples.  A step that leaves the value
        exactly as it was will leave it so for good at the same target, so
        from there on the rest are that value without the chain of steps. */
    [[gnu::always_inline]] inline void dryGainsOver (ParameterSmoother& smoother, float target, float* gains, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            const float before = smoother.value;
            const float after = smoother.tick (target);
            gains[i] = after;

            if (sameBits (before, after))
            {
                for (++i; i < n; ++i)
                    gains[i] = after;
            }
        }
    }

    /** process() for n pairs (at most maxChunk), stage by stage, with the
        fields read once.  With oneChannel, left and right are one location
        per sample, exactly as process() treats it. */
    template <bool oneChannel, typename Isa>
    [[gnu::always_inline]] inline void processChunk (FastEngine& e, float* left, float* right, int n) noexcept
    {
        if (! (e.power.load (std::memory_order_relaxed) > 0.0f))
        {
            const float silence = 0.0f;
            raisePeakOver (e.outputPeaks[0], &silence, 1);
            raisePeakOver (e.outputPeaks[1], &silence, 1);
            return;
        }

        // The dithered input; non-finite samples taken as 0 (see process()).
        float inL[maxChunk], inR[maxChunk];

        float u[maxChunk];
        ditherOver (e.dither, u, n);

        for (int i = 0; i < n; ++i)
        {
            const float l = finiteOrZero (left[i]) + u[i];

            // With one location the right read sees the dithered left
            // sample, and both inputs are then read back from it.
            inR[i] = finiteOrZero (oneChannel ? l : right[i]) + u[i];
            inL[i] = oneChannel ? inR[i] : l;
        }

        float wetL[maxChunk], wetR[maxChunk];
        e.plate.processChunk<Isa> (inL, inR, wetL, wetR, n);

        const float target = e.currentDryTarget();
        const float width = e.stereoWidth.load (std::memory_order_relaxed);
        const float wet = e.wetLevel.load (std::memory_order_relaxed);
        const float wa = (width * 0.5f + 0.5f) * wet;
        const float wb = (1.0f - width) * 0.5f * wet;

        float outL[maxChunk], outR[maxChunk];

        for (int i = 0; i < n; ++i)
        {
            // With one location the right wet value replaced the left one.
            const float wl = oneChannel ? wetR[i] : wetL[i];
            const float wr = wetR[i];
            outL[i] = wr * wb + wl * wa;
            outR[i] = wb * wl + wa * wr;
        }

        raisePeakOver (e.outputPeaks[0], outL, n);
        raisePeakOver (e.outputPeaks[1], outR, n);

        float dry[maxChunk];
        dryGainsOver (e.drySmoother, target, dry, n);

        for (int i = 0; i < n; ++i)
        {
            if (oneChannel)
            {
                left[i] = inR[i] * dry[i] + outR[i];   // the right result lands last
            }
            else
            {
                left[i] = inL[i] * dry[i] + outL[i];
                right[i] = inR[i] * dry[i] + outR[i];
            }
        }
    }

    template <bool oneChannel, typename Isa>
    [[gnu::always_inline]] inline void blockLoop (FastEngine& engine, float* left, float* right, int numSamples) noexcept
    {
        if (! engine.isInitialized())
            return;

        for (int start = 0; start < numSamples; start += maxChunk)
        {
            const int n = numSamples - start < maxChunk ? numSamples - start : maxChunk;
            processChunk<oneChannel, Isa> (engine, left + start, oneChannel ? left + start : right + start, n);
        }
    }

    using lanes::Avx2Lanes;
    using lanes::BaselineLanes;

    void stereoBaseline (FastEngine& e, float* l, float* r, int n) noexcept { blockLoop<false, BaselineLanes> (e, l, r, n); }
    void monoBaseline (FastEngine& e, float* m, int n) noexcept { blockLoop<true, BaselineLanes> (e, m, m, n); }

    __attribute__ ((target ("avx2")))
    void stereoAvx2 (FastEngine& e, float* l, float* r, int n) noexcept { blockLoop<false, Avx2Lanes> (e, l, r, n); }

    __attribute__ ((target ("avx2")))
    void monoAvx2 (FastEngine& e, float* m, int n) noexcept { blockLoop<true, Avx2Lanes> (e, m, m, n); }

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
void BasicReverbEngine<FastPlateNetwork>::process (float* left, float* right) noexcept
{
    if (left == right)
        processBlock (left, 1);
    else
        processBlock (left, right, 1);
}

template <>
void BasicReverbEngine<FastPlateNetwork>::processBlock (float* left, float* right, int numSamples) noexcept
{
    // Two views of one buffer are one channel, sample by sample.
    if (left == right)
    {
        processBlock (left, numSamples);
        return;
    }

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
