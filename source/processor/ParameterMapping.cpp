/*
 * Turns raw host values into engine inputs. Every mapping except realStereo first passes the value
 * through heldValue, which turns NaN into 0 and limits the magnitude to 4, and then applies its
 * own curve or a narrower hold.
 */
#include "ParameterMapping.h"

#include <LogScaled.h>

#include <cmath>

namespace lumbra
{

namespace
{
    float heldBetween (float value, float lowest, float highest) noexcept
    {
        return value < lowest ? lowest : (value > highest ? highest : value);
    }
} // namespace

float ParameterMapping::heldValue (float value) noexcept
{
    // This check is needed because heldBetween tests only with < and >, and both are false for a
    // NaN, so it would return the NaN unchanged.
    if (std::isnan (value))
        return 0.0f;

    return heldBetween (value, -largestMagnitude, largestMagnitude);
}

float ParameterMapping::gain (float value) noexcept
{
    return logScaled (2.0f * heldValue (value));
}

float ParameterMapping::roomSize (float value) noexcept
{
    // Two log curves in a row squeeze the control towards the long end,
    // then the result is scaled into 0.1..1.
    const float v = heldBetween (heldValue (value), 0.0f, largestMagnitude);
    const float a = logScaled (1.0f - v);
    const float b = 1.0f - a;
    const float c = logScaled (1.0f - b);
    return (1.0f - c) * 0.9f + 0.1f;
}

float ParameterMapping::preDelay (float value) noexcept
{
    return logScaled (heldValue (value));
}

float ParameterMapping::shelfGain (float value) noexcept
{
    return heldBetween (heldValue (value), lowestShelfValue, highestShelfValue) * 0.5f;
}

float ParameterMapping::stereoWidth (float value) noexcept
{
    return heldValue (value);
}

bool ParameterMapping::realStereo (float value) noexcept
{
    // This value is not held: a NaN compares false and so gives the off state, as do 0 and -0.
    return value > 0.0f;
}

float ParameterMapping::power (float value) noexcept
{
    return heldValue (value);
}

} // namespace lumbra
