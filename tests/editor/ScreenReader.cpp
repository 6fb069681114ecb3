#include "ScreenReader.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

namespace lumbra::test
{

namespace
{
    Display* asDisplay (void* display)    { return static_cast<Display*> (display); }

    /** Xlib's own handler ends the process on any protocol error.  Hosts
        install their own, lenient ones (a plug-in's windowing code does
        not), and without a window manager the framework sets some window
        properties with atoms that do not exist yet, which a host's handler
        shrugs off; this one does the same, for the rest of the process. */
    int ignoreError (Display*, XErrorEvent*)
    {
        return 0;
    }

    /** The 8-bit value of the channel a mask selects. */
    std::uint32_t channel (unsigned long pixel, unsigned long mask)
    {
        if (mask == 0)
            return 0;

        int shift = 0;

        while (((mask >> shift) & 1) == 0)
            ++shift;

        const unsigned long maximum = mask >> shift;
        return (std::uint32_t) (((pixel & mask) >> shift) * 255 / maximum);
    }
} // namespace

ScreenReader::ScreenReader()
{
    const char* name = std::getenv ("DISPLAY");

    if (name == nullptr || *name == 0)
    {
        whyNotOpen = "DISPLAY is not set";
        return;
    }

    XSetErrorHandler (ignoreError);
    display = XOpenDisplay (nullptr);

    if (display == nullptr)
    {
        whyNotOpen = std::string ("cannot open display ") + name;
        return;
    }

    XWindowAttributes root;
    XGetWindowAttributes (asDisplay (display), DefaultRootWindow (asDisplay (display)), &root);

    if (root.depth < 24 || root.visual == nullptr || root.visual->c_class != TrueColor)
    {
        whyNotOpen = std::string ("display ") + name + " is not a 24-bit true-colour screen";
        XCloseDisplay (asDisplay (display));
        display = nullptr;
    }
}

ScreenReader::~ScreenReader()
{
    if (display != nullptr)
        XCloseDisplay (asDisplay (display));
}

std::string ScreenReader::problem() const
{
    return whyNotOpen;
}

int ScreenReader::screenWidth() const
{
    return display != nullptr ? DisplayWidth (asDisplay (display), DefaultScreen (asDisplay (display))) : 0;
}

int ScreenReader::screenHeight() const
{
    return display != nullptr ? DisplayHeight (asDisplay (display), DefaultScreen (asDisplay (display))) : 0;
}

void ScreenReader::raise (unsigned long window) const
{
    if (display == nullptr || window == 0)
        return;

    XRaiseWindow (asDisplay (display), (Window) window);
    XSync (asDisplay (display), False);
}

std::vector<std::uint32_t> ScreenReader::read (int x, int y, int width, int height) const
{
    if (display == nullptr || width <= 0 || height <= 0 || x < 0 || y < 0
        || x + width > screenWidth() || y + height > screenHeight())
        return {};

    auto* d = asDisplay (display);
    XSync (d, False);

    XImage* image = XGetImage (d, DefaultRootWindow (d), x, y, (unsigned int) width, (unsigned int) height,
                               AllPlanes, ZPixmap);

    if (image == nullptr)
        return {};

    std::vector<std::uint32_t> pixels;
    pixels.reserve ((size_t) width * (size_t) height);

    for (int row = 0; row < height; ++row)
    {
        for (int column = 0; column < width; ++column)
        {
            const unsigned long pixel = XGetPixel (image, column, row);
            pixels.push_back ((channel (pixel, image->red_mask) << 16)
                              | (channel (pixel, image->green_mask) << 8)
                              | channel (pixel, image->blue_mask));
        }
    }

    XDestroyImage (image);
    return pixels;
}

} // namespace lumbra::test
