/*
 * Answers two questions about the X display that DISPLAY names, each over its own short-lived Xlib
 * connection. One puts a _NET_WORKAREA property on the root window; the other asks whether a
 * client owns the _XSETTINGS_S0 selection.
 */
#include "DesktopStandIn.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace lumbra::test
{

namespace
{
    /** One connection for one question, closed on every path. */
    class Connection
    {
    public:
        // XOpenDisplay with no name uses DISPLAY and gives null when no server answers. Only a
        // real connection is closed.
        Connection() : display (XOpenDisplay (nullptr)) {}
        ~Connection()    { if (display != nullptr) XCloseDisplay (display); }

        Connection (const Connection&) = delete;
        Connection& operator= (const Connection&) = delete;

        ::Display* const display;
    };
} // namespace

bool announceWorkArea (int width, int height)
{
    Connection connection;

    if (connection.display == nullptr)
        return false;

    // Xlib takes format-32 property data as C longs even where long is 64 bits, hence a long array
    // of four items: x, y, width, height.
    const long area[] = { 0, 0, width, height };
    const auto property = XInternAtom (connection.display, "_NET_WORKAREA", False);
    XChangeProperty (connection.display, DefaultRootWindow (connection.display), property, XA_CARDINAL, 32,
                     PropModeReplace, reinterpret_cast<const unsigned char*> (area), 4);
    // Waits until the server has applied the change before the connection closes, so a program
    // started afterwards sees the property.
    XSync (connection.display, False);
    return true;
}

bool hasXSettingsManager()
{
    Connection connection;

    if (connection.display == nullptr)
        return false;

    const auto selection = XInternAtom (connection.display, "_XSETTINGS_S0", False);
    // None means no client owns the selection.
    return XGetSelectionOwner (connection.display, selection) != None;
}

} // namespace lumbra::test
