#include "platform/x11/x_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform::x11 {

std::optional<int> xftDpiIn(const std::string &resources)
{
    static const std::string key = "Xft.dpi:";
    for (std::size_t line = 0; line < resources.size();) {
        std::size_t end = resources.find('\n', line);
        if (end == std::string::npos)
            end = resources.size();
        if (resources.compare(line, key.size(), key) == 0) {
            const std::string value = resources.substr(line + key.size(), end - line - key.size());
            char *rest = nullptr;
            const double dpi = std::strtod(value.c_str(), &rest);
            if (rest != value.c_str() && dpi >= 24 && dpi <= 960)
                return int(std::lround(dpi));
        }
        line = end + 1;
    }
    return std::nullopt;
}

int resourceDpi(XConnection &x)
{
    const auto bytes = x.bytes(x.root(), XA_RESOURCE_MANAGER, XA_STRING);
    if (!bytes)
        return kDefaultDpi;
    return xftDpiIn(std::string(bytes->begin(), bytes->end())).value_or(kDefaultDpi);
}

std::vector<Rect> monitorAreas(XConnection &x)
{
    std::vector<Rect> areas;
    int events = 0, errors = 0, count = 0;
    if (XineramaQueryExtension(x.display(), &events, &errors) && XineramaIsActive(x.display())) {
        if (XineramaScreenInfo *screens = XineramaQueryScreens(x.display(), &count)) {
            for (int i = 0; i < count; ++i)
                areas.push_back(
                    {screens[i].x_org, screens[i].y_org, screens[i].width, screens[i].height});
            XFree(screens);
        }
    }
    if (areas.empty()) {
        Screen *screen = DefaultScreenOfDisplay(x.display());
        areas.push_back({0, 0, WidthOfScreen(screen), HeightOfScreen(screen)});
    }
    return areas;
}

namespace {

Rect intersection(const Rect &a, const Rect &b)
{
    const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.width, b.x + b.width);
    const int bottom = std::min(a.y + a.height, b.y + b.height);
    if (right <= left || bottom <= top)
        return {};
    return {left, top, right - left, bottom - top};
}

// The current desktop's _NET_WORKAREA; the window manager spans it over every monitor.
std::optional<Rect> desktopWorkArea(XConnection &x)
{
    const auto areas = x.longs(x.root(), x.atom("_NET_WORKAREA"), XA_CARDINAL);
    if (!areas || areas->size() < 4)
        return std::nullopt;
    std::size_t desktop = 0;
    if (const auto current = x.longs(x.root(), x.atom("_NET_CURRENT_DESKTOP"), XA_CARDINAL);
        current && !current->empty() && (std::size_t(current->front()) + 1) * 4 <= areas->size())
        desktop = std::size_t(current->front());
    const long *a = areas->data() + desktop * 4;
    return Rect{int(a[0]), int(a[1]), int(a[2]), int(a[3])};
}

} // namespace

Rect workAreaFor(XConnection &x, const Rect &window)
{
    const std::vector<Rect> monitors = monitorAreas(x);
    const Rect monitor = monitors[std::size_t(std::max(0, monitorHolding(window, monitors)))];
    if (const auto work = desktopWorkArea(x)) {
        const Rect free = intersection(monitor, *work);
        if (free.width > 0 && free.height > 0)
            return free;
    }
    return monitor;
}

} // namespace platform::x11
