#include "test_window.h"

#include <X11/Xatom.h>

#include <poll.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <thread>

using namespace std::chrono;

std::uint32_t expectedPixel(const platform::Rect &g, int x, int y)
{
    const bool right = x >= g.width / 2, bottom = y >= g.height / 2;
    return bottom ? (right ? kBottomRight : kBottomLeft) : (right ? kTopRight : kTopLeft);
}

bool eventually(const std::function<bool()> &done, milliseconds limit)
{
    const auto deadline = steady_clock::now() + limit;
    while (!done()) {
        if (steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(milliseconds(10));
    }
    return true;
}

bool cameToFront(platform::Desktop &desktop, platform::WindowHandle window)
{
    return desktop.bringToFront(window).ok &&
           eventually([&] { return desktop.foregroundWindow() == window; });
}

TestWindow::TestWindow(const TestWindowSpec &spec) : spec_(spec)
{
    display_ = XOpenDisplay(nullptr);
    if (!display_)
        throw std::runtime_error("no X display");
    const int screen = DefaultScreen(display_);
    const Window root = RootWindow(display_, screen);
    const auto &g = spec.geometry;

    // A background pixmap of four quadrants: the server paints it, no drawing loop needed.
    Pixmap background = XCreatePixmap(display_, root, unsigned(g.width), unsigned(g.height),
                                      unsigned(DefaultDepth(display_, screen)));
    GC gc = XCreateGC(display_, background, 0, nullptr);
    const struct {
        std::uint32_t colour;
        int x, y;
    } quadrants[] = {{kTopLeft, 0, 0},
                     {kTopRight, g.width / 2, 0},
                     {kBottomLeft, 0, g.height / 2},
                     {kBottomRight, g.width / 2, g.height / 2}};
    for (const auto &q : quadrants) {
        XSetForeground(display_, gc, q.colour & 0xffffff);
        XFillRectangle(display_, background, gc, q.x, q.y, unsigned(g.width), unsigned(g.height));
    }
    XFreeGC(display_, gc);

    XSetWindowAttributes attributes{};
    attributes.background_pixmap = background;
    attributes.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask;
    window_ = XCreateWindow(display_, root, g.x, g.y, unsigned(g.width), unsigned(g.height), 0,
                            CopyFromParent, InputOutput, CopyFromParent, CWBackPixmap | CWEventMask,
                            &attributes);
    XFreePixmap(display_, background);

    XClassHint hint{const_cast<char *>(spec.instance.c_str()),
                    const_cast<char *>(spec.className.c_str())};
    XSetClassHint(display_, window_, &hint);
    const auto *title = reinterpret_cast<const unsigned char *>(spec.title.data());
    if (spec.netWmName) {
        XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_NAME", False),
                        XInternAtom(display_, "UTF8_STRING", False), 8, PropModeReplace, title,
                        int(spec.title.size()));
    }
    XChangeProperty(display_, window_, XA_WM_NAME, XA_STRING, 8, PropModeReplace, title,
                    int(spec.title.size()));
    XWMHints wmHints{};
    wmHints.flags = InputHint;
    wmHints.input = True;
    XSetWMHints(display_, window_, &wmHints);
    XSizeHints size{};
    size.flags = USPosition | USSize;
    XSetWMNormalHints(display_, window_, &size);
    XMapWindow(display_, window_);
    XSync(display_, False);
}

TestWindow::~TestWindow()
{
    destroy();
    XCloseDisplay(display_);
}

// Waits until the window manager has dropped the window from its client list: a window
// of the next test may get the same id, and must not meet the old one's leftovers.
void TestWindow::destroy()
{
    if (!window_)
        return;
    XDestroyWindow(display_, window_);
    XSync(display_, False);
    const Window gone = window_;
    window_ = 0;
    const Atom clients = XInternAtom(display_, "_NET_CLIENT_LIST", False);
    eventually([&] {
        Atom type;
        int format;
        unsigned long count = 0, after;
        unsigned char *data = nullptr;
        XGetWindowProperty(display_, DefaultRootWindow(display_), clients, 0, 1024, False,
                           XA_WINDOW, &type, &format, &count, &after, &data);
        const long *ids = reinterpret_cast<const long *>(data);
        const bool listed = data && std::find(ids, ids + count, long(gone)) != ids + count;
        if (data)
            XFree(data);
        return !listed;
    });
}

bool TestWindow::viewable()
{
    XWindowAttributes a;
    return XGetWindowAttributes(display_, window_, &a) && a.map_state == IsViewable;
}

bool TestWindow::waitManaged()
{
    const Atom extents = XInternAtom(display_, "_NET_FRAME_EXTENTS", False);
    return eventually([&] {
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        XQueryTree(display_, window_, &root, &parent, &children, &count);
        if (children)
            XFree(children);
        int n = 0;
        Atom *props = XListProperties(display_, window_, &n);
        bool framed = false;
        for (int i = 0; i < n; ++i)
            framed = framed || props[i] == extents;
        if (props)
            XFree(props);
        return viewable() && parent != root && framed;
    });
}

std::optional<platform::Rect> TestWindow::frameGeometry()
{
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, window_, &root, &parent, &children, &count))
        return std::nullopt;
    if (children)
        XFree(children);
    // Climb to the window manager's top-level frame, the child of the root.
    Window frame = window_;
    while (parent != root) {
        frame = parent;
        if (!XQueryTree(display_, frame, &root, &parent, &children, &count))
            return std::nullopt;
        if (children)
            XFree(children);
    }
    XWindowAttributes a;
    if (!XGetWindowAttributes(display_, frame, &a))
        return std::nullopt;
    return platform::Rect{a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width};
}

std::vector<Atom> netWmState(Display *display, Window window)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    std::vector<Atom> out;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), 0, 64,
                           False, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
        data) {
        const long *items = reinterpret_cast<const long *>(data);
        out.assign(items, items + count);
        XFree(data);
    }
    return out;
}

std::vector<Atom> TestWindow::netWmState()
{
    return ::netWmState(display_, window_);
}

std::optional<XEvent> TestWindow::nextEvent(std::vector<int> types, milliseconds limit)
{
    const auto deadline = steady_clock::now() + limit;
    for (;;) {
        while (XPending(display_)) {
            XEvent e;
            XNextEvent(display_, &e);
            if (e.type == MappingNotify)
                XRefreshKeyboardMapping(&e.xmapping);
            for (int t : types)
                if (e.type == t)
                    return e;
        }
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        pollfd p{ConnectionNumber(display_), POLLIN, 0};
        poll(&p, 1, int(std::min<long>(left.count(), 50)));
    }
}
