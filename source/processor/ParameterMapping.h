#pragma once

namespace lumbra
{

/** How a raw parameter value becomes the engine input it drives.

    Hosts may send any float.  The program keeps the value exactly as sent
    (the state gives it back unchanged); only the engine's copy is held to
    values it can work with, so that no parameter can put a non-finite
    number into the engine or start a plate that grows without bound:

    - a value that is not a number counts as 0;
    - every value is held to [-4, 4], four times the nominal range.  The
      largest gain is then logScaled (8), about 1.35e9: finite, and far
      enough below the float limit that the mix of any sane signal stays
      finite (unbounded, a value of 15 already gives an infinite gain);
    - the room size is taken from values of 0 and above.  Below 0 the
      mapping leaves 0.1 for a negative room size that soon turns the comb
      feedback and the damping beyond 1 in magnitude (at -4 it is -inf):
      such a plate grows until it holds only infinities.  From 0 up the
      room size runs from 0.1 to 1.0 at 1 and to 1.0069 at 4, where the
      comb feedback 0.99 r stays below 1;
    - the shelf gains are held to [-1, 3], -36 dB to +36 dB.  Far beyond,
      the filter's poles meet the unit circle (deep cuts) or the boost
      drives the equaliser's saturating history into overflow.

    Values inside the nominal range 0..1 (and every value the holds above
    leave alone) map exactly as before, bit for bit.
*/
struct ParameterMapping
{
    static constexpr float largestMagnitude = 4.0f;
    static constexpr float lowestShelfValue = -1.0f;
    static constexpr float highestShelfValue = 3.0f;

    /** dry and wet: logScaled (2 v); 0 at 0, unity at 0.5, 21 at 1. */
    static float gain (float value) noexcept;

    /** a = logScaled (1 - v), b = 1 - a, c = logScaled (1 - b),
        (1 - c) * 0.9 + 0.1: 0.1 at 0, 1.0 at 1. */
    static float roomSize (float value) noexcept;

    /** logScaled (v): the share of the longest pre-delay. */
    static float preDelay (float value) noexcept;

    /** v / 2, the equaliser's control, where 0.5 is 0 dB. */
    static float shelfGain (float value) noexcept;

    /** v as given. */
    static float stereoWidth (float value) noexcept;

    /** True for any value above 0. */
    static bool realStereo (float value) noexcept;

    /** v as given; the engine runs while it is above 0. */
    static float power (float value) noexcept;

    /** The value the engine's mapping starts from: 0 for a NaN, otherwise
        held to [-largestMagnitude, largestMagnitude]. */
    static float heldValue (float value) noexcept;
};

} // namespace lumbra
