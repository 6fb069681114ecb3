#pragma once

// What a desktop session provides on an X display and the tests must stand
// in for under a bare Xvfb.  Kept apart from JUCE's headers, whose names
// clash with Xlib's macros.  Both work on the display DISPLAY names.

namespace lumbra::test
{

/** Puts the work area on the root window (_NET_WORKAREA, x, y, width,
    height), as every EWMH window manager does.  JUCE 7.0.5 reads a
    display's scale (XRandR, XSETTINGS' Gdk/WindowScalingFactor) only when
    the root carries it; without, every display is at scale 1.  Whether it
    could be set. */
bool announceWorkArea (int width, int height);

/** Whether an XSETTINGS manager owns the selection _XSETTINGS_S0. */
bool hasXSettingsManager();

} // namespace lumbra::test
