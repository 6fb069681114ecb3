/*
 * Runs the reference plate one sample at a time. The input section yields a network pair, the
 * modulated combs add onto 0.15 of the last output, and the all-pass section finishes both sums.
 * Those sums are the wet output and also next sample's feedback.
 */
#include "PlateNetwork.h"

#include <utility>

namespace lumbra
{

void PlateNetwork::build (float plateRate)
{
    Sections fresh { PlateInput::build (plateRate), PlateCombs::build (plateRate), PlateAllpasses::build (plateRate) };
    sections = std::move (fresh);   // nothing above threw: replace the plate
    resetControls (plateRate);
}

void PlateNetwork::process (float inL, float inR, float& wetL, float& wetR) noexcept
{
    float netL, netR;
    sections.input.process (*this, inL, inR, netL, netR);

    float sumL = 0.15f * previousOutput[0];
    float sumR = 0.15f * previousOutput[1];

    // The room size r sets three values. For example, at r = 0.5 the depth base is 0.486, feedback
    // is 0.495 and the damping base is 0.45.
    const float r = currentRoomSize();
    const float depthBase = r * 0.972f;
    const float feedback = r * 0.99f;
    const float dampingBase = (1.0f - r) * 0.9f;

    auto& c = sections.combs;

    for (size_t i = 0; i < numCombs; ++i)
    {
        {
            const float n = c.combDampModsLeft[i].tickNoise();
            const float t = c.combDelayModsLeft[i].tickTriangle();
            // The triangle, scaled by 0.028, moves the comb depth around depthBase, and the noise
            // scales the damping.
            sumL += c.combsLeft[i].processComb (netL, t * 0.028f + depthBase, feedback, n * dampingBase);
        }
        {
            const float n = c.combDampModsRight[i].tickNoise();
            const float t = c.combDelayModsRight[i].tickTriangle();
            sumR += c.combsRight[i].processComb (netR, t * 0.028f + depthBase, feedback, n * dampingBase);
        }
    }

    sections.allpasses.process (netL, netR, r, sumL, sumR);

    // These sums feed the 0.15 term on the next call.
    previousOutput[0] = sumL;
    previousOutput[1] = sumR;
    wetL = sumL;
    wetR = sumR;
}

size_t PlateNetwork::getMemorySamples() const noexcept
{
    size_t samples = sections.input.getMemorySamples() + sections.allpasses.getMemorySamples();

    // Comb lengths are counted once per side, while the input and all-pass sections report their
    // own totals.
    for (size_t i = 0; i < numCombs; ++i)
        samples += (size_t) sections.combs.combsLeft[i].getLength() + (size_t) sections.combs.combsRight[i].getLength();

    return samples;
}

} // namespace lumbra
