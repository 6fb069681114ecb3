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
        The same bits as n calls of process(). */
    [[gnu::always_inline]] void processChunk (const float* inL, const float* inR, float* wetL, float* wetR, int n) noexcept
    {
        float netL[maxChunk], netR[maxChunk];
        sections.input.processBlock (*this, inL, inR, netL, netR, n);

        const float r = currentRoomSize();
        const float depthBase = r * 0.972f;
        const float feedback = r * 0.99f;
        const float dampingBase = (1.0f - r) * 0.9f;

        auto& s = sections;
        lanes::Float combs[maxChunk];
        s.combs.processBlock (netL, netR, s.combDelayMods, s.combDampMods, depthBase, feedback, dampingBase, combs, n);

        float previousL = previousOutput[0];
        float previousR = previousOutput[1];

        for (int i = 0; i < n; ++i)
        {
            const lanes::Float y = combs[i];
            float sumL = 0.15f * previousL;
            float sumR = 0.15f * previousR;
            sumL += y[0]; sumL += y[1]; sumL += y[2]; sumL += y[3];
            sumR += y[4]; sumR += y[5]; sumR += y[6]; sumR += y[7];

            s.allpasses.process (netL[i], netR[i], r, sumL, sumR);

            previousL = sumL;
            previousR = sumR;
            wetL[i] = sumL;
            wetR[i] = sumR;
        }

        previousOutput[0] = previousL;
        previousOutput[1] = previousR;
    }

    size_t getMemorySamples() const noexcept;

    Sections sections;
};

} // namespace lumbra
