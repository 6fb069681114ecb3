#pragma once

#include "PlateStages.h"

namespace lumbra
{

/** The plate, written out one block object per line: the readable reference
    implementation, and the oracle the lane-parallel FastPlateNetwork is
    tested against.

    Per side a one-second pre-delay and an equaliser in front of four
    modulated, damped comb lines in parallel with an inverse all-pass
    feeding an all-pass branch, then five all-passes in series.
*/
class PlateNetwork : public PlateControls
{
public:
    /** Every block whose state a rebuild discards.  A new set is built
        completely before it replaces the current one, so an allocation
        failure leaves the running plate untouched. */
    struct Sections
    {
        PlateInput input;
        PlateCombs combs;
        PlateAllpasses allpasses;
    };

    /** Builds every section for plateRate (whole hertz) and restores the
        defaults.  Allocates; runs on the audio thread between samples. */
    void build (float plateRate);

    /** Runs one sample: from the dithered input pair to the wet pair. */
    void process (float inL, float inR, float& wetL, float& wetR) noexcept;

    /** Samples of delay memory the current build holds. */
    size_t getMemorySamples() const noexcept;

    Sections sections;
};

} // namespace lumbra
