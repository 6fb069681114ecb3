#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/*  Where the editor puts its controls, in pixels from the window's top-left
    corner.  The artwork is drawn around these places, so these numbers must
    move together with the editor's own.  */
namespace lumbra::artwork::layout
{

constexpr int editorWidth = 588;
constexpr int editorHeight = 363;

constexpr int aboutWidth = 586;
constexpr int aboutHeight = 362;

constexpr int capWidth = 70;
constexpr int capHeight = 51;
constexpr int faderTop = 39;
constexpr int faderTravel = 186;

/** The row of the cap image that marks the fader's value. */
constexpr int capCentreRow = 25;

/** Half the width of the visible handle inside the 70-pixel cap image.
    Neighbouring faders are only 61 pixels apart, so the handle has to be
    narrower than that or two caps at the same height would touch. */
constexpr int capHandleHalfWidth = 26;

constexpr int lampWidth = 34;
constexpr int lampFrameHeight = 19;
constexpr int lampStripHeight = 2 * lampFrameHeight;

struct FaderPlace
{
    int x;
    const char* caption;
    bool isMixFader;
};

/** Left to right, as the editor places the faders. */
constexpr std::array<FaderPlace, 7> faders { {
    { 21, "low cut", false },
    { 84, "high cut", false },
    { 145, "room size", false },
    { 208, "stereo width", false },
    { 271, "pre delay", false },
    { 358, "dry", true },
    { 421, "wet", true },
} };

constexpr int faderCentreX (const FaderPlace& fader) noexcept    { return fader.x + capWidth / 2; }

/** The y of the cap's centre line when the fader shows the given value; the
    slider draws the cap at travel * (1 - value), truncated. */
inline int capCentreYForValue (double value) noexcept
{
    return faderTop + (int) (faderTravel * (1.0 - value)) + capCentreRow;
}

struct LampPlace
{
    int x;
    const char* caption;
};

constexpr int lampTop = 2;
constexpr std::array<LampPlace, 2> lamps { {
    { 455, "stereo input processing" },
    { 540, "power" },
} };

inline juce::Rectangle<int> lampBounds (const LampPlace& lamp)
{
    return { lamp.x, lampTop, lampWidth, lampFrameHeight };
}

/** The two LED columns that the level meter (at 500, 30) paints. */
inline const juce::Rectangle<int> meterLeftColumn { 508, 47, 26, 195 };
inline const juce::Rectangle<int> meterRightColumn { 542, 47, 26, 195 };

/** The version line and the value read-out share one strip at the top left. */
inline const juce::Rectangle<int> readoutBounds { 20, 3, 180, 20 };

/** The support link in the bottom band. */
inline const juce::Rectangle<int> linkBounds { 334, 322, 100, 20 };

/** The about screen's hot zone while it is closed: the title sits here. */
inline const juce::Rectangle<int> aboutHotZone { 0, 311, 329, 51 };

} // namespace lumbra::artwork::layout
