#include "x_map_state.h"

#include <X11/Xlib.h>

bool windowViewable(std::uintptr_t window)
{
    static Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, Window(window), &attributes) &&
           attributes.map_state == IsViewable;
}
