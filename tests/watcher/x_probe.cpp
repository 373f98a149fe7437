#include "x_probe.h"

#include <X11/Xlib.h>

namespace {

Display *display()
{
    static Display *const connection = XOpenDisplay(nullptr);
    return connection;
}

} // namespace

bool windowViewable(std::uintptr_t window)
{
    XWindowAttributes attributes;
    return display() && XGetWindowAttributes(display(), Window(window), &attributes) &&
           attributes.map_state == IsViewable;
}

std::pair<int, int> windowClientSize(std::uintptr_t window)
{
    XWindowAttributes attributes;
    if (!display() || !XGetWindowAttributes(display(), Window(window), &attributes))
        return {0, 0};
    return {attributes.width, attributes.height};
}

std::pair<int, int> windowClientOrigin(std::uintptr_t window)
{
    int x = 0, y = 0;
    Window child = 0;
    if (display())
        XTranslateCoordinates(display(), Window(window), DefaultRootWindow(display()), 0, 0, &x, &y,
                              &child);
    return {x, y};
}

void requestClose(std::uintptr_t window)
{
    if (!display())
        return;
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = Window(window);
    close.xclient.message_type = XInternAtom(display(), "_NET_CLOSE_WINDOW", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = CurrentTime;
    close.xclient.data.l[1] = 2; // from the user
    XSendEvent(display(), DefaultRootWindow(display()), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &close);
    XFlush(display());
}
