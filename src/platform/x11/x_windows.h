#pragma once
// Top-level windows through EWMH: the active window, titles, classes, outer rectangles,
// mapping, topmost placement, activation and capturing what the screen shows.

#include "platform/desktop.h"
#include "platform/x11/x_connection.h"

#include <chrono>
#include <functional>
#include <map>

namespace platform::x11 {

struct FrameExtents {
    int left = 0, right = 0, top = 0, bottom = 0;
};

class XWindows {
public:
    explicit XWindows(XConnection &connection) : x_(connection) {}

    // The active window while it exists and is shown; None otherwise.
    Window activeWindow();
    bool exists(Window window);
    std::string title(Window window);
    // WM_CLASS as {instance, class}; empty when the window has none.
    std::vector<std::string> classNames(Window window);
    std::optional<Rect> outerRect(Window window);
    // The process that says it opened the window (_NET_WM_PID), or, for a window without
    // it, the one that opened the window it is transient for; nullopt when none says.
    std::optional<long> processId(Window window);
    FrameExtents frameExtents(Window window);
    bool isMapped(Window window);
    bool isViewable(Window window);

    Status show(Window window);
    Status hide(Window window);
    Status placeTopmost(Window window, const Rect &outer);
    // Asks the window manager to activate the window; returns at once.
    Status requestActivation(Window window);
    std::optional<PixelBuffer> capture(Window window, const Rect &clientRegion);

private:
    // The client area's top-left corner on the screen.
    std::optional<Point> clientOrigin(Window window, XWindowAttributes *attributes);
    // ICCCM WM_STATE as the window manager set it (WithdrawnState when absent).
    long wmState(Window window);
    // Wait (bounded) until the window manager has taken on / let go of the window.
    void awaitManaged(Window window);
    void awaitWithdrawn(Window window);
    void moveResizeClient(Window window, const Rect &client);
    // Moves an unmapped window so that, once framed, its outer rectangle starts at `outer`.
    void placeForFraming(Window window, const Rect &outer, const FrameExtents &extents);

    // What hiding loses: the window manager drops _NET_WM_STATE (such as "above") on
    // withdrawal and may frame the window elsewhere when it is mapped again.
    struct HiddenWindow {
        std::vector<Atom> states;
        std::optional<Rect> outer;
        FrameExtents extents;
    };

    XConnection &x_;
    std::map<Window, HiddenWindow> hidden_;
};

// The client area inside an outer rectangle with these frame extents.
Rect clientArea(const Rect &outer, const FrameExtents &extents);

// Repeats `done` every few milliseconds until it holds or `limit` has passed.
bool pollUntil(const std::function<bool()> &done, std::chrono::milliseconds limit);

} // namespace platform::x11
