#pragma once

#include "CombLanes.h"
#include "ModulatorLanes.h"
#include "PlateStages.h"

namespace lumbra
{

/** The plate with its eight comb lines and their sixteen modulators run as
    lanes: the same network as PlateNetwork, sample for sample and bit for
    bit, at a fraction of the cost.  The pre-delays, equalisers and all-pass
    stages are the scalar blocks themselves.
*/
class FastPlateNetwork : public PlateControls
{
public:
    struct Sections
    {
        PlateInput input;
        CombLanes combs;
        ModulatorLanes combDelayMods, combDampMods;
        PlateAllpasses allpasses;
    };

    /** Builds every section for plateRate (whole hertz) and restores the
        defaults; an allocation failure leaves the running plate untouched. */
    void build (float plateRate);

    [[gnu::always_inline]] void process (float inL, float inR, float& wetL, float& wetR) noexcept
    {
        float netL, netR;
        sections.input.process (*this, inL, inR, netL, netR);

        const float r = currentRoomSize();
        const float depthBase = r * 0.972f;
        const float feedback = r * 0.99f;
        const float dampingBase = (1.0f - r) * 0.9f;

        auto& s = sections;
        const lanes::Float n = s.combDampMods.tickNoise();
        const lanes::Float t = s.combDelayMods.tickTriangle();
        const lanes::Float input { netL, netL, netL, netL, netR, netR, netR, netR };
        const lanes::Float y = s.combs.process (input, t * 0.028f + depthBase, feedback, n * dampingBase);

        // The sums are formed in the reference order: feedback first, then
        // comb 0 to 3.
        float sumL = 0.15f * previousOutput[0];
        float sumR = 0.15f * previousOutput[1];
        sumL += y[0]; sumL += y[1]; sumL += y[2]; sumL += y[3];
        sumR += y[4]; sumR += y[5]; sumR += y[6]; sumR += y[7];

        s.allpasses.process (netL, netR, r, sumL, sumR);

        previousOutput[0] = sumL;
        previousOutput[1] = sumR;
        wetL = sumL;
        wetR = sumR;
    }

    /** The longest run processChunk() takes. */
    static constexpr int maxChunk = CombLanes::maxBlock;

    /** process() for n pairs (at most maxChunk) at once, stage by stage:
        the input stage (pre-delays and equalisers) for all of them, then the
        comb lines, then the all-passes with the feedback, which alone must
        go one sample after the other.  The parameter fields are read once.
        Isa is the comb lanes' instruction-set form (lanes::BaselineLanes
        or lanes::Avx2Lanes).
        The same bits as n calls of process(). */
    template <typename Isa>
    [[gnu::always_inline]] void processChunk (const float* inL, const float* inR, float* wetL, float* wetR, int n) noexcept
    {
        float netL[maxChunk], netR[maxChunk];
        sections.input.processBlock (*this, inL, inR, netL, netR, n);

        const float r = currentRoomSize();
        const float depthBase = r * 0.972f;
        const float feedback = r * 0.99f;
        const float dampingBase = (1.0f - r) * 0.9f;

        // The all-pass branch hears only the network input: it runs over the
        // chunk first.
        auto& s = sections;
        auto& a = s.allpasses;
        float inverse[maxChunk], branchL[maxChunk], branchR[maxChunk];
        a.inverseAllpassLeft.processInverseBlock (netL, a.inverseModLeft, 0.68f, inverse, n);
        a.branchAllpassLeft.processInterpolatedBlock (inverse, r, 0.68f, branchL, n);
        a.inverseAllpassRight.processInverseBlock (netR, a.inverseModRight, 0.68f, inverse, n);
        a.branchAllpassRight.processInterpolatedBlock (inverse, r, 0.68f, branchR, n);

        // The comb lines and the feedback loop in one loop: the loop's chain
        // of dependent operations leaves room for the comb lanes' work.
        SeriesLoop series (a, previousOutput);
        s.combs.processBlock<Isa> (netL, netR, s.combDelayMods, s.combDampMods, depthBase, feedback, dampingBase, n,
                                      [&] (int i, lanes::Float y) { series.step (y, branchL[i], branchR[i], wetL[i], wetR[i]); });
        series.finish (a, previousOutput);
    }

    size_t getMemorySamples() const noexcept;

    Sections sections;

private:
    /** One series all-pass of each side, held in registers. */
    struct SeriesStage
    {
        float* data;
        int index, length;
        float coefficient;

        [[gnu::always_inline]] float process (int offset, float input) const noexcept
        {
            float* const slot = data + index + offset;
            const float y = *slot;
            const float v = coefficient * y + input;
            *slot = v;
            return y - coefficient * v;
        }
    };

    /** The feedback loop, one sample after the other: the sum of the fed
        back output, the comb lines and the branch, through the five series
        all-passes of each side.  The series indexes stand still while an
        offset counts the samples; they move on (and wrap) only when one of
        them reaches its end, and at the end of the chunk. */
    struct SeriesLoop
    {
        SeriesStage left[numSeries], right[numSeries];
        float previousL, previousR;
        int offset = 0, untilWrap = 0;

        [[gnu::always_inline]] SeriesLoop (PlateAllpasses& a, const float* previousOutput) noexcept
            : previousL (previousOutput[0]), previousR (previousOutput[1])
        {
            for (size_t k = 0; k < numSeries; ++k)
            {
                AllpassDelay& l = a.seriesAllpassesLeft[k];
                AllpassDelay& r = a.seriesAllpassesRight[k];
                left[k] = { l.data(), l.seriesIndex(), l.getLength(), l.coefficient };
                right[k] = { r.data(), r.seriesIndex(), r.getLength(), r.coefficient };
            }

            untilWrap = samplesUntilWrap();
        }

        [[gnu::always_inline]] void step (lanes::Float y, float branchL, float branchR, float& wetL, float& wetR) noexcept
        {
            // The reference order: feedback first, then comb 0 to 3, then
            // the branch.
            float sumL = 0.15f * previousL;
            float sumR = 0.15f * previousR;
            sumL += y[0]; sumL += y[1]; sumL += y[2]; sumL += y[3];
            sumR += y[4]; sumR += y[5]; sumR += y[6]; sumR += y[7];
            sumL += branchL * 0.4f;
            sumR += branchR * 0.4f;

            for (int k = 0; k < numSeries; ++k)
            {
                sumL = left[k].process (offset, sumL);
                sumR = right[k].process (offset, sumR);
            }

            previousL = sumL;
            previousR = sumR;
            wetL = sumL;
            wetR = sumR;

            ++offset;

            if (--untilWrap == 0)
            {
                moveIndexes();
                untilWrap = samplesUntilWrap();
            }
        }

        [[gnu::always_inline]] void finish (PlateAllpasses& a, float* previousOutput) noexcept
        {
            moveIndexes();

            for (size_t k = 0; k < numSeries; ++k)
            {
                a.seriesAllpassesLeft[k].seriesIndex() = left[k].index;
                a.seriesAllpassesRight[k].seriesIndex() = right[k].index;
            }

            previousOutput[0] = previousL;
            previousOutput[1] = previousR;
        }

        [[gnu::always_inline]] void moveIndexes() noexcept
        {
            for (int k = 0; k < numSeries; ++k)
            {
                left[k].index = left[k].index + offset == left[k].length ? 0 : left[k].index + offset;
                right[k].index = right[k].index + offset == right[k].length ? 0 : right[k].index + offset;
            }

            offset = 0;
        }

        [[gnu::always_inline]] int samplesUntilWrap() const noexcept
        {
            int samples = left[0].length - left[0].index;

            for (int k = 0; k < numSeries; ++k)
            {
                samples = left[k].length - left[k].index < samples ? left[k].length - left[k].index : samples;
                samples = right[k].length - right[k].index < samples ? right[k].length - right[k].index : samples;
            }

            return samples;
        }
    };
};

} // namespace lumbra
