#include "platform/desktop.h"

#include <algorithm>
#include <climits>

// The back end in win32/ or x11/ defines systemDesktop().

namespace platform {

namespace {

long long overlapArea(const Rect &a, const Rect &b)
{
    const long long width = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const long long height = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return width > 0 && height > 0 ? width * height : 0;
}

// How far apart two rectangles stand (0 when they touch or overlap), squared.
long long gapSquared(const Rect &a, const Rect &b)
{
    const long long dx = std::max({0, b.x - (a.x + a.width), a.x - (b.x + b.width)});
    const long long dy = std::max({0, b.y - (a.y + a.height), a.y - (b.y + b.height)});
    return dx * dx + dy * dy;
}

} // namespace

int monitorHolding(const Rect &window, const std::vector<Rect> &monitors)
{
    int best = -1;
    long long bestOverlap = 0;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const long long overlap = overlapArea(window, monitors[i]);
        if (overlap > bestOverlap) {
            best = int(i);
            bestOverlap = overlap;
        }
    }
    if (best >= 0)
        return best;
    long long nearest = LLONG_MAX;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const long long gap = gapSquared(window, monitors[i]);
        if (gap < nearest) {
            best = int(i);
            nearest = gap;
        }
    }
    return best;
}

} // namespace platform
