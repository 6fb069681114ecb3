#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumbra::test
{

/** Reads back what an X display shows, through its own connection to the
    display that DISPLAY names.  Kept apart from JUCE's headers, whose names
    clash with Xlib's macros. */
class ScreenReader
{
public:
    ScreenReader();
    ~ScreenReader();

    ScreenReader (const ScreenReader&) = delete;
    ScreenReader& operator= (const ScreenReader&) = delete;

    bool isOpen() const noexcept    { return display != nullptr; }

    /** Why no display could be used, or an empty text. */
    std::string problem() const;

    int screenWidth() const;
    int screenHeight() const;

    /** Puts a window above all others, so that no other test's window
        covers it when the screen is read. */
    void raise (unsigned long window) const;

    /** The pixels of an area of the screen, 0x00rrggbb row by row; empty
        when the area is not wholly on the screen. */
    std::vector<std::uint32_t> read (int x, int y, int width, int height) const;

private:
    void* display = nullptr;   // Display*
    std::string whyNotOpen;
};

} // namespace lumbra::test
