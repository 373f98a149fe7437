#include "platform/x11/x_windows.h"

#include <algorithm>
#include <thread>

namespace platform::x11 {

namespace {

constexpr long kSourcePager = 2; // EWMH source indication: act on the user's behalf
constexpr long kStateAdd = 1;
constexpr std::chrono::milliseconds kWindowManagerLimit{1000};

// Scales a channel extracted with `mask` to 0..255.
std::uint32_t channel(unsigned long pixel, unsigned long mask)
{
    if (!mask)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    const unsigned long max = mask >> shift;
    return std::uint32_t(((pixel & mask) >> shift) * 255 / max);
}

} // namespace

Rect clientArea(const Rect &outer, const FrameExtents &f)
{
    return {outer.x + f.left, outer.y + f.top, outer.width - f.left - f.right,
            outer.height - f.top - f.bottom};
}

bool pollUntil(const std::function<bool()> &done, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

Window XWindows::activeWindow()
{
    const auto active = x_.longs(x_.root(), x_.atom("_NET_ACTIVE_WINDOW"), XA_WINDOW);
    if (!active || active->empty())
        return None;
    // The window manager may not yet have noticed that the window went away.
    const Window window = Window((*active)[0]);
    return isViewable(window) ? window : None;
}

bool XWindows::exists(Window window)
{
    XWindowAttributes a;
    return window != None && XGetWindowAttributes(x_.display(), window, &a) != 0;
}

bool XWindows::isMapped(Window window)
{
    XWindowAttributes a;
    return window != None && XGetWindowAttributes(x_.display(), window, &a) &&
           a.map_state != IsUnmapped;
}

bool XWindows::isViewable(Window window)
{
    XWindowAttributes a;
    return window != None && XGetWindowAttributes(x_.display(), window, &a) &&
           a.map_state == IsViewable;
}

std::optional<long> XWindows::processId(Window window)
{
    constexpr int kTransientDepth = 8; // a chain of dialogs; also stops a transient loop
    for (int step = 0; step < kTransientDepth && window != None; ++step) {
        const auto pid = x_.longs(window, x_.atom("_NET_WM_PID"), XA_CARDINAL);
        if (pid && !pid->empty())
            return (*pid)[0];
        const auto owner = x_.longs(window, XA_WM_TRANSIENT_FOR, XA_WINDOW);
        window = owner && !owner->empty() ? Window((*owner)[0]) : None;
    }
    return std::nullopt;
}

std::string XWindows::title(Window window)
{
    if (window == None)
        return {};
    const Atom utf8 = x_.atom("UTF8_STRING");
    if (auto name = x_.bytes(window, x_.atom("_NET_WM_NAME"), utf8))
        return std::string(name->begin(), name->end());
    Atom type = None;
    auto name = x_.bytes(window, XA_WM_NAME, AnyPropertyType, &type);
    if (!name)
        return {};
    if (type == XA_STRING)
        return latin1ToUtf8(*name);
    if (type == utf8)
        return std::string(name->begin(), name->end());
    // COMPOUND_TEXT and the like: let Xlib convert.
    XTextProperty property{name->data(), type, 8, name->size()};
    char **list = nullptr;
    int count = 0;
    std::string out;
    if (Xutf8TextPropertyToTextList(x_.display(), &property, &list, &count) >= Success &&
        count > 0) {
        out = list[0];
    }
    if (list)
        XFreeStringList(list);
    return out;
}

std::vector<std::string> XWindows::classNames(Window window)
{
    XClassHint hint{};
    if (window == None || !XGetClassHint(x_.display(), window, &hint))
        return {};
    std::vector<std::string> names{hint.res_name ? hint.res_name : "",
                                   hint.res_class ? hint.res_class : ""};
    XFree(hint.res_name);
    XFree(hint.res_class);
    return names;
}

FrameExtents XWindows::frameExtents(Window window)
{
    const auto e = x_.longs(window, x_.atom("_NET_FRAME_EXTENTS"), XA_CARDINAL);
    if (!e || e->size() < 4)
        return {};
    return {int((*e)[0]), int((*e)[1]), int((*e)[2]), int((*e)[3])};
}

std::optional<Point> XWindows::clientOrigin(Window window, XWindowAttributes *attributes)
{
    if (window == None || !XGetWindowAttributes(x_.display(), window, attributes))
        return std::nullopt;
    int x = 0, y = 0;
    Window child = None;
    if (!XTranslateCoordinates(x_.display(), window, x_.root(), 0, 0, &x, &y, &child))
        return std::nullopt;
    return Point{x, y};
}

std::optional<Rect> XWindows::outerRect(Window window)
{
    XWindowAttributes a;
    const auto origin = clientOrigin(window, &a);
    if (!origin)
        return std::nullopt;
    const FrameExtents f = frameExtents(window);
    return Rect{origin->x - f.left, origin->y - f.top, a.width + f.left + f.right,
                a.height + f.top + f.bottom};
}

Status XWindows::show(Window window)
{
    if (!exists(window))
        return Status::failure("no such window");
    if (isMapped(window))
        return Status::success();
    x_.startErrorCheck();
    HiddenWindow before;
    if (auto remembered = hidden_.find(window); remembered != hidden_.end()) {
        before = std::move(remembered->second);
        hidden_.erase(remembered);
        x_.setAtoms(window, x_.atom("_NET_WM_STATE"), before.states);
    }
    if (before.outer)
        placeForFraming(window, *before.outer, before.extents);
    // A user time of 0 asks the window manager not to focus the window on mapping: the
    // program's windows appear beside the chat window without taking its keyboard.
    Window timeWindow = window;
    if (auto t = x_.longs(window, x_.atom("_NET_WM_USER_TIME_WINDOW"), XA_WINDOW);
        t && !t->empty() && (*t)[0] != 0)
        timeWindow = Window((*t)[0]);
    const long zero = 0;
    XChangeProperty(x_.display(), timeWindow, x_.atom("_NET_WM_USER_TIME"), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char *>(&zero), 1);
    XMapWindow(x_.display(), window);
    if (x_.syncAndTakeError())
        return Status::failure("the window could not be shown");
    return Status::success();
}

Status XWindows::hide(Window window)
{
    if (!exists(window))
        return Status::failure("no such window");
    if (!isMapped(window))
        return Status::success();
    x_.startErrorCheck();
    HiddenWindow &memory = hidden_[window];
    memory.states.clear();
    if (auto s = x_.longs(window, x_.atom("_NET_WM_STATE"), XA_ATOM))
        memory.states.assign(s->begin(), s->end());
    memory.outer = outerRect(window);
    memory.extents = frameExtents(window);
    XWithdrawWindow(x_.display(), window, DefaultScreen(x_.display()));
    if (x_.syncAndTakeError())
        return Status::failure("the window could not be hidden");
    awaitWithdrawn(window);
    return Status::success();
}

long XWindows::wmState(Window window)
{
    const Atom state = x_.atom("WM_STATE");
    const auto value = x_.longs(window, state, state);
    return value && !value->empty() ? (*value)[0] : WithdrawnState;
}

void XWindows::awaitManaged(Window window)
{
    if (x_.windowManagerRunning())
        pollUntil([&] { return wmState(window) == NormalState; }, kWindowManagerLimit);
}

void XWindows::awaitWithdrawn(Window window)
{
    // Until the window manager has let go, a new map would race with its clean-up.
    if (x_.windowManagerRunning())
        pollUntil([&] { return wmState(window) == WithdrawnState; }, kWindowManagerLimit);
}

void XWindows::placeForFraming(Window window, const Rect &outer, const FrameExtents &f)
{
    // The window manager frames a newly mapped window by the client's gravity: with the
    // default north-west gravity the frame's corner goes where the client stands, with
    // static gravity the client stays put inside its frame.
    XSizeHints hints{};
    long supplied = 0;
    const bool isStatic = XGetWMNormalHints(x_.display(), window, &hints, &supplied) &&
                          (hints.flags & PWinGravity) && hints.win_gravity == StaticGravity;
    const int x = isStatic ? outer.x + f.left : outer.x;
    const int y = isStatic ? outer.y + f.top : outer.y;
    XMoveWindow(x_.display(), window, x, y);
}

void XWindows::moveResizeClient(Window window, const Rect &client)
{
    const unsigned width = unsigned(std::max(client.width, 1));
    const unsigned height = unsigned(std::max(client.height, 1));
    if (!x_.windowManagerRunning()) {
        XMoveResizeWindow(x_.display(), window, client.x, client.y, width, height);
        return;
    }
    // Static gravity: x and y are the client area's own corner, whatever the frame.
    const long flags = StaticGravity | (0xF << 8) | (kSourcePager << 12);
    x_.sendToRoot(window, x_.atom("_NET_MOVERESIZE_WINDOW"), flags, client.x, client.y, long(width),
                  long(height));
}

Status XWindows::placeTopmost(Window window, const Rect &outer)
{
    if (!exists(window))
        return Status::failure("no such window");
    if (!isMapped(window)) {
        if (Status shown = show(window); !shown)
            return shown;
        awaitManaged(window);
    }
    x_.startErrorCheck();
    const Atom state = x_.atom("_NET_WM_STATE");
    const Atom above = x_.atom("_NET_WM_STATE_ABOVE");
    if (x_.windowManagerRunning())
        x_.sendToRoot(window, state, kStateAdd, long(above), 0, kSourcePager);
    else
        x_.setAtoms(window, state, {above});
    moveResizeClient(window, clientArea(outer, frameExtents(window)));
    if (x_.syncAndTakeError())
        return Status::failure("the window could not be placed");
    return Status::success();
}

Status XWindows::requestActivation(Window window)
{
    if (!exists(window))
        return Status::failure("no such window");
    if (!isMapped(window))
        return Status::failure("a hidden window cannot come to the front");
    x_.startErrorCheck();
    if (x_.windowManagerRunning()) {
        x_.sendToRoot(window, x_.atom("_NET_ACTIVE_WINDOW"), kSourcePager, CurrentTime, None);
        XRaiseWindow(x_.display(), window);
    } else {
        XRaiseWindow(x_.display(), window);
        XSetInputFocus(x_.display(), window, RevertToParent, CurrentTime);
    }
    if (x_.syncAndTakeError())
        return Status::failure("the window could not be activated");
    return Status::success();
}

std::optional<PixelBuffer> XWindows::capture(Window window, const Rect &clientRegion)
{
    XWindowAttributes a;
    const auto origin = clientOrigin(window, &a);
    if (!origin || a.map_state != IsViewable)
        return std::nullopt;
    // Clip to the client area, then to the screen.
    XWindowAttributes rootAttributes;
    XGetWindowAttributes(x_.display(), x_.root(), &rootAttributes);
    const int left = std::max({clientRegion.x, 0, -origin->x});
    const int top = std::max({clientRegion.y, 0, -origin->y});
    const int right =
        std::min({clientRegion.x + clientRegion.width, a.width, rootAttributes.width - origin->x});
    const int bottom = std::min(
        {clientRegion.y + clientRegion.height, a.height, rootAttributes.height - origin->y});
    if (right <= left || bottom <= top)
        return std::nullopt;

    XImage *image = XGetImage(x_.display(), x_.root(), origin->x + left, origin->y + top,
                              unsigned(right - left), unsigned(bottom - top), AllPlanes, ZPixmap);
    if (!image)
        return std::nullopt;
    const Visual *visual = rootAttributes.visual;
    PixelBuffer out{right - left, bottom - top, {}};
    out.pixels.reserve(std::size_t(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            out.pixels.push_back(0xff000000u | channel(p, visual->red_mask) << 16 |
                                 channel(p, visual->green_mask) << 8 |
                                 channel(p, visual->blue_mask));
        }
    }
    XDestroyImage(image);
    return out;
}

} // namespace platform::x11
