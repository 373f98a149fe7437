#pragma once
// A plain X client window for the back end's tests, on its own connection, as another
// application would open it: a chosen title and WM_CLASS, a background of known pixels,
// and the input events it receives.

#include "platform/desktop.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef Status

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct TestWindowSpec {
    std::string title;            // _NET_WM_NAME (UTF-8) and WM_NAME
    bool netWmName = true;        // false: WM_NAME only, as a Latin-1 STRING
    std::string instance = "app"; // WM_CLASS instance part
    std::string className;        // WM_CLASS class part
    platform::Rect geometry{100, 100, 400, 300};
};

// Background colours: the client area is split into four quadrants.
constexpr std::uint32_t kTopLeft = 0xffff0000, kTopRight = 0xff00ff00, kBottomLeft = 0xff0000ff,
                        kBottomRight = 0xffffff00;
std::uint32_t expectedPixel(const platform::Rect &geometry, int x, int y);

class TestWindow {
public:
    explicit TestWindow(const TestWindowSpec &spec);
    ~TestWindow();
    TestWindow(const TestWindow &) = delete;
    TestWindow &operator=(const TestWindow &) = delete;

    platform::WindowHandle handle() const { return window_; }
    Display *display() const { return display_; }
    const TestWindowSpec &spec() const { return spec_; }

    // Waits until the window is viewable and framed by the window manager.
    bool waitManaged();
    bool viewable();
    // The frame the window manager put around the window, border included; what the
    // window's outer rectangle must be.
    std::optional<platform::Rect> frameGeometry();
    std::vector<Atom> netWmState();
    void destroy();

    // The next event of one of `types` (KeyPress, ButtonPress, ...), within `limit`.
    std::optional<XEvent> nextEvent(std::vector<int> types, std::chrono::milliseconds limit);

private:
    TestWindowSpec spec_;
    Display *display_ = nullptr;
    Window window_ = 0;
};

// The atoms of a window's _NET_WM_STATE.
std::vector<Atom> netWmState(Display *display, Window window);

// Polls `done` until it holds or `limit` passes.
bool eventually(const std::function<bool()> &done,
                std::chrono::milliseconds limit = std::chrono::milliseconds(3000));

// Asks for `window` to come to the front and waits until the window manager has done it.
bool cameToFront(platform::Desktop &desktop, platform::WindowHandle window);
