#pragma once
// What the display says about its monitors and its scale: the monitors (Xinerama), the
// work area the window manager leaves free of panels (_NET_WORKAREA) and the scale desktop
// settings give (Xft.dpi in the RESOURCE_MANAGER).

#include "platform/desktop.h"
#include "platform/x11/x_connection.h"

#include <optional>
#include <string>
#include <vector>

namespace platform::x11 {

// Xft.dpi, rounded; 96 when the resources set none.
int resourceDpi(XConnection &x);
// The Xft.dpi value in a resource database text such as "Xft.dpi:\t144\n"; nullopt without.
std::optional<int> xftDpiIn(const std::string &resources);

// Each monitor's rectangle (Xinerama), or the whole screen when it is one.
std::vector<Rect> monitorAreas(XConnection &x);
// The work area of the monitor that holds most of `window` (the part of _NET_WORKAREA over it).
Rect workAreaFor(XConnection &x, const Rect &window);

} // namespace platform::x11
