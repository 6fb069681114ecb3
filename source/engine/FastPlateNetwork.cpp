#include "FastPlateNetwork.h"

#include "PlateNetwork.h"

#include <utility>

namespace lumbra
{

static_assert (PairedSeries::numStages == PlateControls::numSeries);

namespace
{
    /** Lane order: left lines 0..3, then right lines 0..3. */
    template <typename Block>
    std::array<const Block*, lanes::count> inLaneOrder (const std::array<Block, PlateControls::numCombs>& left,
                                                        const std::array<Block, PlateControls::numCombs>& right)
    {
        return { &left[0], &left[1], &left[2], &left[3], &right[0], &right[1], &right[2], &right[3] };
    }
} // namespace

void FastPlateNetwork::build (float plateRate)
{
    // The lanes start from scalar blocks built exactly as the reference
    // builds them, so both begin in the same state by construction.
    const PlateCombs scalar = PlateCombs::build (plateRate);

    // The all-pass sections of both sides are built as the reference
    // builds them, then taken over in pairs.
    PlateAllpasses allpasses = PlateAllpasses::build (plateRate);

    Sections fresh {
        PlateInput::build (plateRate),
        CombLanes (inLaneOrder (scalar.combsLeft, scalar.combsRight)),
        ModulatorLanes (inLaneOrder (scalar.combDelayModsLeft, scalar.combDelayModsRight)),
        ModulatorLanes (inLaneOrder (scalar.combDampModsLeft, scalar.combDampModsRight)),
        allpasses.inverseModLeft,
        allpasses.inverseModRight,
        PairedAllpass (allpasses.inverseAllpassLeft, allpasses.inverseAllpassRight),
        PairedAllpass (allpasses.branchAllpassLeft, allpasses.branchAllpassRight),
        PairedSeries (allpasses.seriesAllpassesLeft, allpasses.seriesAllpassesRight),
    };

    sections = std::move (fresh);   // nothing above threw: replace the plate
    resetControls (plateRate);
}

size_t FastPlateNetwork::getMemorySamples() const noexcept
{
    return sections.input.getMemorySamples() + sections.combs.getMemorySamples()
         + sections.inverse.getMemorySamples() + sections.branch.getMemorySamples()
         + sections.series.getMemorySamples();
}

} // namespace lumbra
