#pragma once

#include "CombLanes.h"
#include "ModulatorLanes.h"
#include "PairedAllpass.h"
#include "PairedSeries.h"
#include "PlateStages.h"

namespace lumbra
{

/** The plate with its eight comb lines and their sixteen modulators run as
    lanes and every other section run over chunks of samples: the same
    network as PlateNetwork, sample for sample and bit for bit, at a
    fraction of the cost.  The pre-delays, equalisers and all-pass stages
    are the scalar blocks' state, run by block and sample loops (left and
    right side by side where both sides run the same section).
*/
class FastPlateNetwork : public PlateControls
{
public:
    struct Sections
    {
        PlateInput input;
        CombLanes combs;
        ModulatorLanes combDelayMods, combDampMods;
        RandomModulator inverseModLeft, inverseModRight;
        PairedAllpass inverse, branch;
        PairedSeries series;
    };

    /** Builds every section for plateRate (whole hertz) and restores the
        defaults; an allocation failure leaves the running plate untouched. */
    void build (float plateRate);

    /** The longest run processChunk() takes. */
    static constexpr int maxChunk = CombLanes::maxBlock;

    /** process() for n pairs (at most maxChunk) at once: the pre-delays
        for all of them, then one loop over the samples through the
        equalisers, the comb lines and the all-passes with the feedback,
        which alone must go one sample after the other (the comb lines in
        stretches, see CombLanes).  The parameter fields are read once.
        Isa is the comb lanes' instruction-set form (lanes::BaselineLanes
        or lanes::Avx2Lanes).
        The same bits as n calls of process(). */
    template <typename Isa>
    [[gnu::always_inline]] void processChunk (const float* inL, const float* inR, float* wetL, float* wetR, int n) noexcept
    {
        if (n <= 0)
            return;

        float netL[maxChunk], netR[maxChunk];

        if (sections.input.delayBlock (*this, inL, inR, netL, netR, n))
        {
            StereoInput input (YimEq::chainRunner (eqLeft, eqRight), netL, netR, n);
            runNetwork<Isa> (input, wetL, wetR, n);
            YimEq::finish (input.equalisers, eqLeft, eqRight);
        }
        else
        {
            MonoInput input { YimEq::Runner (eqLeft), netL };
            runNetwork<Isa> (input, wetL, wetR, n);
            input.equaliser.finish (eqLeft);
        }
    }

    size_t getMemorySamples() const noexcept;

    Sections sections;

private:
    /** The network input in real stereo: each pre-delayed side through its
        equaliser, left and right side by side. */
    struct StereoInput
    {
        /** n is at least 1. */
        [[gnu::always_inline]] StereoInput (ShelvingFilter::ChainPairRunner runner, const float* l, const float* r, int n) noexcept
            : equalisers (runner), left (l), right (r), count (n)
        {
            equalisers.prime (pairs::of (left[0], right[0]));
        }

        /** Sample i; the high shelves take sample i + 1 meanwhile. */
        [[gnu::always_inline]] pairs::Float next (int i) noexcept
        {
            return i + 1 < count ? equalisers.next (pairs::of (left[i + 1], right[i + 1])) : equalisers.last();
        }

        ShelvingFilter::ChainPairRunner equalisers;
        const float* left;
        const float* right;
        int count;
    };

    /** The network input in mono mode: the one sum through the left
        equaliser, heard on both sides. */
    struct MonoInput
    {
        YimEq::Runner equaliser;
        const float* sum;

        [[gnu::always_inline]] pairs::Float next (int i) noexcept
        {
            const float x = equaliser.step (sum[i]);
            return pairs::of (x, x);
        }
    };

    /** Everything behind the pre-delays for n pairs: the equalisers, the
        comb lines and the all-passes with the feedback run in one loop, one
        sample after the other, so that the work of each fills the waits of
        the feedback loop's chain of dependent operations. */
    template <typename Isa, typename Input>
    [[gnu::always_inline]] void runNetwork (Input& input, float* wetL, float* wetR, int n) noexcept
    {
        const float r = currentRoomSize();
        const float depthBase = r * 0.972f;
        const float feedback = r * 0.99f;
        const float dampingBase = (1.0f - r) * 0.9f;

        auto& s = sections;
        pairs::Float amounts[maxChunk];
        PairedTriangles inverseMods (s.inverseModLeft, s.inverseModRight);

        for (int i = 0; i < n; ++i)
            amounts[i] = inverseMods.tick() * 0.005f + 0.995f;

        inverseMods.finish();
        BranchLoop branches (s.inverse, s.branch, amounts, r);
        SeriesLoop series (s.series, previousOutput);
        FeedbackStep<Input> stage { input, series, branches, wetL, wetR };
        s.combs.processBlock<Isa> (s.combDelayMods, s.combDampMods, depthBase, feedback, dampingBase, n, stage);
        series.finish (previousOutput);
        branches.finish();
    }

    /** RandomModulator::tickTriangle() of a left and a right modulator side
        by side in one register.  A ramp's turn, one sample in hundreds, is
        left to the modulators themselves: the pair hands them its lanes,
        lets each take its step, and takes their state back. */
    struct PairedTriangles
    {
        RandomModulator& left;
        RandomModulator& right;
        pairs::Float phase, step, output, smoothing, gain;

        [[gnu::always_inline]] PairedTriangles (RandomModulator& l, RandomModulator& r) noexcept
            : left (l), right (r),
              phase (pairs::of (l.phase, r.phase)), step (pairs::of (l.step, r.step)),
              output (pairs::of (l.output, r.output)),
              smoothing (pairs::of (l.triangleSmoothing, r.triangleSmoothing)),
              gain (pairs::of (l.triangleGain, r.triangleGain))
        {
        }

        [[gnu::always_inline]] pairs::Float tick() noexcept
        {
            const __m128 turning = _mm_or_ps (_mm_cmpge_ps ((__m128) phase, _mm_set1_ps (1.0f)),
                                              _mm_cmple_ps ((__m128) phase, _mm_setzero_ps()));

            if (_mm_movemask_ps (turning) != 0)
                return turnAndStep();

            phase = phase + step;
            output = (output * smoothing + phase) * gain;
            return output;
        }

        [[gnu::noinline]] pairs::Float turnAndStep() noexcept
        {
            finish();
            const float l = left.tickTriangle();
            const float r = right.tickTriangle();
            phase = pairs::of (left.phase, right.phase);
            step = pairs::of (left.step, right.step);
            output = pairs::of (l, r);
            return output;
        }

        [[gnu::always_inline]] void finish() noexcept
        {
            left.phase = phase[0];
            right.phase = phase[1];
            left.step = step[0];
            right.step = step[1];
            left.output = output[0];
            right.output = output[1];
        }
    };

    /** A PairedAllpass as the loop runs it, its write index and read state
        in locals: DelayTime, the wrap of the read index and its partner,
        the interpolation, all as the scalar code does them in each lane (a
        NaN amount lands on a delay of 1 there as here). */
    struct PairedSection
    {
        /** The whole samples and the fraction of a delay, as DelayTime has
            them. */
        struct Delay
        {
            pairs::Int whole;
            pairs::Float eta;
        };

        PairedAllpass& section;
        float* const data;
        const int length;
        int write;
        const pairs::Float lengthMinusTwo, longest;
        pairs::Float state;
        pairs::Int readIndex {}, previousIndex {};

        [[gnu::always_inline]] explicit PairedSection (PairedAllpass& paired) noexcept
            : section (paired), data (paired.pairs()), length (paired.length), write (paired.writeIndex),
              lengthMinusTwo (pairs::of ((float) (length - 2), (float) (length - 2))),
              longest (pairs::of ((float) length, (float) length)),
              state (pairs::of (paired.reader[0].interpolationState, paired.reader[1].interpolationState))
        {
        }

        [[gnu::always_inline]] Delay delayFor (pairs::Float amount) const noexcept
        {
            pairs::Float delay = lengthMinusTwo * amount + 1.0f;
            delay = (pairs::Float) _mm_max_ps ((__m128) delay, _mm_set1_ps (1.0f));
            delay = (pairs::Float) _mm_min_ps ((__m128) delay, (__m128) longest);

            const pairs::Int whole = __builtin_convertvector (delay, pairs::Int);
            return { whole, 1.0f - (delay - __builtin_convertvector (whole, pairs::Float)) };
        }

        /** InterpolatedRead::next() in both lanes, each at its own amount. */
        [[gnu::always_inline]] pairs::Float read (pairs::Float amount) noexcept
        {
            const Delay d = delayFor (amount);
            const pairs::Int lengths { length, length, length, length };
            pairs::Int at = pairs::Int { write, write, write, write } - d.whole;
            at = at + ((at < 0) & lengths);
            const pairs::Int partner = (at - 1) + ((at <= 0) & lengths);
            readIndex = at;
            previousIndex = partner;

            const pairs::Float y = pairs::of (data[2 * at[0]], data[2 * at[1] + 1]) * d.eta
                                 + pairs::of (data[2 * partner[0]], data[2 * partner[1] + 1])
                                 - d.eta * state;
            state = y;
            return y;
        }

        /** The same where both lanes read at one delay, d: each slot pair
            is then one load. */
        [[gnu::always_inline]] pairs::Float readAlike (const Delay& d) noexcept
        {
            const int back = write - d.whole[0];
            const int at = back < 0 ? back + length : back;
            const int partner = at <= 0 ? at - 1 + length : at - 1;
            readIndex = pairs::Int { at, at, at, at };
            previousIndex = pairs::Int { partner, partner, partner, partner };

            const pairs::Float y = pairAt (at) * d.eta + pairAt (partner) - d.eta * state;
            state = y;
            return y;
        }

        /** Both sides' samples at slot j, repeated in lanes 2 and 3 (which
            keep the idle lanes' arithmetic on ordinary numbers). */
        [[gnu::always_inline]] pairs::Float pairAt (int j) const noexcept
        {
            const __m128 two = _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (data + 2 * j));
            return (pairs::Float) _mm_movelh_ps (two, two);
        }

        [[gnu::always_inline]] void store (pairs::Float v) noexcept
        {
            _mm_storel_pi (reinterpret_cast<__m64*> (data + 2 * write), (__m128) v);
            write = write + 1 >= length ? 0 : write + 1;
        }

        [[gnu::always_inline]] void finish() noexcept
        {
            section.writeIndex = write;

            for (int side = 0; side < 2; ++side)
            {
                section.reader[side].readIndex = readIndex[side];
                section.reader[side].previousReadIndex = previousIndex[side];
                section.reader[side].interpolationState = state[side];
            }
        }
    };

    /** The modulated inverse all-pass and the branch all-pass behind it,
        left and right side by side, one sample per step: what
        PlateAllpasses::process() computes for the branch, before the 0.4.
        They hear only the network input; they run in the feedback loop's
        loop so that their work fills its waits. */
    struct BranchLoop
    {
        PairedSection inverse, branch;
        const pairs::Float* amounts;
        const pairs::Float gInverse, gBranch;
        const PairedSection::Delay branchDelay;   // the room size, the same for the chunk and both sides

        [[gnu::always_inline]] BranchLoop (PairedAllpass& inverseSection, PairedAllpass& branchSection,
                                           const pairs::Float* inverseAmounts, float roomSize) noexcept
            : inverse (inverseSection),
              branch (branchSection),
              amounts (inverseAmounts),
              gInverse (pairs::of (inverseSection.coefficient[0] * 0.68f, inverseSection.coefficient[1] * 0.68f)),
              gBranch (pairs::of (branchSection.coefficient[0] * 0.68f, branchSection.coefficient[1] * 0.68f)),
              branchDelay (branch.delayFor (pairs::of (roomSize, roomSize)))
        {
        }

        /** Sample i, whose network input pair is x. */
        [[gnu::always_inline]] pairs::Float step (int i, pairs::Float x) noexcept
        {
            const pairs::Float yi = inverse.read (amounts[i]);
            const pairs::Float vi = gInverse * yi - x;
            inverse.store (vi);
            const pairs::Float inv = yi + gInverse * vi;

            const pairs::Float yb = branch.readAlike (branchDelay);
            const pairs::Float vb = inv + gBranch * yb;
            branch.store (vb);
            return yb - gBranch * vb;
        }

        [[gnu::always_inline]] void finish() noexcept
        {
            inverse.finish();
            branch.finish();
        }
    };

    /** The feedback loop, one sample after the other: the sum of the fed
        back output, the comb lines and the branch, through the five series
        all-passes, left and right side by side.  The series indexes stand
        still while an offset counts the samples; they move on (and wrap)
        only when one of them reaches its end, and at the end of the chunk. */
    struct SeriesLoop
    {
        PairedSeries& stages;
        float* slots[numSeries];             // stage k's pair at offset 0
        pairs::Float coefficients[numSeries];
        pairs::Float previous;
        int offset = 0, untilWrap = 0;

        [[gnu::always_inline]] SeriesLoop (PairedSeries& series, const float* previousOutput) noexcept
            : stages (series), previous (pairs::of (previousOutput[0], previousOutput[1]))
        {
            for (int k = 0; k < numSeries; ++k)
            {
                slots[k] = stages.pairsOf (k) + 2 * stages.index[(size_t) k];
                coefficients[k] = pairs::of (stages.coefficient[(size_t) k], stages.coefficient[(size_t) k]);
            }

            untilWrap = samplesUntilWrap();
        }

        /** AllpassDelay::processSeries() of stage k on both sides. */
        [[gnu::always_inline]] pairs::Float process (int k, pairs::Float input) const noexcept
        {
            // Two floats in and out through __m64, the type SSE gives for
            // any eight bytes (it may alias the floats).
            auto* const slot = reinterpret_cast<__m64*> (slots[k] + 2 * offset);
            const auto y = (pairs::Float) _mm_loadl_pi (_mm_setzero_ps(), slot);
            const pairs::Float g = coefficients[k];
            const pairs::Float v = g * y + input;
            _mm_storel_pi (slot, (__m128) v);
            return y - g * v;
        }

        [[gnu::always_inline]] void step (lanes::Float y, pairs::Float branch, float& wetL, float& wetR) noexcept
        {
            // The reference order: feedback first, then comb 0 to 3, then
            // the branch; comb k of the left side is lane k, of the right
            // side lane 4 + k.
            pairs::Float sum = 0.15f * previous;
            sum += __builtin_shufflevector (y, y, 0, 4, 0, 4);
            sum += __builtin_shufflevector (y, y, 1, 5, 1, 5);
            sum += __builtin_shufflevector (y, y, 2, 6, 2, 6);
            sum += __builtin_shufflevector (y, y, 3, 7, 3, 7);
            sum += branch * 0.4f;

            for (int k = 0; k < numSeries; ++k)
                sum = process (k, sum);

            previous = sum;
            wetL = sum[0];
            wetR = sum[1];

            ++offset;

            if (--untilWrap == 0)
            {
                moveIndexes();
                untilWrap = samplesUntilWrap();
            }
        }

        [[gnu::always_inline]] void finish (float* previousOutput) noexcept
        {
            moveIndexes();
            previousOutput[0] = previous[0];
            previousOutput[1] = previous[1];
        }

        [[gnu::always_inline]] void moveIndexes() noexcept
        {
            for (int k = 0; k < numSeries; ++k)
            {
                int& index = stages.index[(size_t) k];
                index = index + offset == stages.length[(size_t) k] ? 0 : index + offset;
                slots[k] = stages.pairsOf (k) + 2 * index;
            }

            offset = 0;
        }

        [[gnu::always_inline]] int samplesUntilWrap() const noexcept
        {
            int samples = stages.length[0] - stages.index[0];

            for (size_t k = 1; k < numSeries; ++k)
                samples = stages.length[k] - stages.index[k] < samples ? stages.length[k] - stages.index[k] : samples;

            return samples;
        }
    };

    /** The per-sample work the comb stage calls: it takes each sample's
        input from the equalisers and hands the comb outputs on through the
        branch and the feedback loop.  A named type rather than a lambda, so
        that it can be forced inline: the lanes it takes by value must never
        cross a call between AVX2 and baseline code, even in an unoptimised
        build. */
    template <typename Input>
    struct FeedbackStep
    {
        Input& source;
        SeriesLoop& series;
        BranchLoop& branches;
        float* wetL;
        float* wetR;
        pairs::Float x {};

        [[gnu::always_inline]] pairs::Float input (int i) noexcept
        {
            x = source.next (i);
            return x;
        }

        [[gnu::always_inline]] void operator() (int i, lanes::Float y) noexcept
        {
            const pairs::Float branch = branches.step (i, x);
            series.step (y, branch, wetL[i], wetR[i]);
        }
    };
};

} // namespace lumbra
