#include "platform/fake/fake_desktop.h"

#include "utf8/utf8.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace platform {

namespace {

bool isModifierKey(int key)
{
    switch (key) {
    case vk::Shift:
    case vk::Control:
    case vk::Alt:
    case 91:  // left Windows key
    case 92:  // right Windows key
    case 160: // left/right Shift, Ctrl, Alt
    case 161:
    case 162:
    case 163:
    case 164:
    case 165:
        return true;
    default:
        return false;
    }
}

std::string rectText(const Rect &r)
{
    std::ostringstream s;
    s << r.x << ',' << r.y << ' ' << r.width << 'x' << r.height;
    return s.str();
}

const char *buttonName(MouseButton b)
{
    return b == MouseButton::Left ? "left" : "right";
}

} // namespace

std::string FakeEvent::describe() const
{
    std::ostringstream s;
    switch (call) {
    case FakeCall::Show:
        s << "show " << window;
        break;
    case FakeCall::Hide:
        s << "hide " << window;
        break;
    case FakeCall::PlaceTopmost:
        s << "place " << window << ' ' << rectText(rect);
        break;
    case FakeCall::BringToFront:
        s << "front " << window;
        break;
    case FakeCall::Capture:
        s << "capture " << window << ' ' << rectText(rect);
        break;
    case FakeCall::SetClipboard:
        s << "clipboard set " << text;
        break;
    case FakeCall::GetClipboard:
        s << "clipboard get";
        break;
    case FakeCall::KeyDown:
        s << "key down " << key;
        break;
    case FakeCall::KeyUp:
        s << "key up " << key;
        break;
    case FakeCall::TypeCharacter:
        s << "type " << utf8::encode(char32_t(key));
        break;
    case FakeCall::MoveCursor:
        s << "move " << point.x << ',' << point.y;
        break;
    case FakeCall::MouseDown:
        s << "mouse " << buttonName(button) << " down";
        break;
    case FakeCall::MouseUp:
        s << "mouse " << buttonName(button) << " up";
        break;
    case FakeCall::OpenFile:
        s << "open " << text;
        break;
    }
    if (!ok)
        s << " failed";
    return s.str();
}

// ---- scripting ----

WindowHandle FakeDesktop::addWindow(FakeWindow window, WindowHandle handle)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (handle == kNoWindow) {
        while (windows_.count(nextHandle_))
            ++nextHandle_;
        handle = nextHandle_++;
    }
    windows_[handle] = std::move(window);
    return handle;
}

WindowHandle FakeDesktop::addWindow(const std::string &title, const std::string &className,
                                    const Rect &rect)
{
    FakeWindow w;
    w.title = title;
    w.classNames = {className};
    w.rect = rect;
    return addWindow(std::move(w));
}

FakeWindow FakeDesktop::window(WindowHandle handle) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return windows_.at(handle);
}

void FakeDesktop::setTitle(WindowHandle handle, const std::string &title)
{
    std::lock_guard<std::mutex> lock(mutex_);
    windows_.at(handle).title = title;
}

void FakeDesktop::setRect(WindowHandle handle, const Rect &rect)
{
    std::lock_guard<std::mutex> lock(mutex_);
    windows_.at(handle).rect = rect;
}

void FakeDesktop::setClientPixels(WindowHandle handle, PixelBuffer pixels)
{
    std::lock_guard<std::mutex> lock(mutex_);
    windows_.at(handle).client = std::move(pixels);
}

void FakeDesktop::closeWindow(WindowHandle handle)
{
    std::lock_guard<std::mutex> lock(mutex_);
    windows_.at(handle).exists = false;
}

void FakeDesktop::setMonitors(std::vector<FakeMonitor> monitors)
{
    assign(monitors_, std::move(monitors));
}

void FakeDesktop::setForeground(WindowHandle handle)
{
    assign(foreground_, handle);
}

void FakeDesktop::setRefuseBringToFront(bool refuse)
{
    assign(refuseFront_, refuse);
}

void FakeDesktop::setClipboardFails(bool fails)
{
    assign(clipboardFails_, fails);
}

void FakeDesktop::setInputFails(bool fails)
{
    assign(inputFails_, fails);
}

void FakeDesktop::setKeyFails(int virtualKey)
{
    assign(failingKey_, virtualKey);
}

void FakeDesktop::setOpenFails(bool fails)
{
    assign(openFails_, fails);
}

void FakeDesktop::setUserHoldsModifiers(bool held)
{
    assign(userModifiers_, held);
}

void FakeDesktop::setCursor(Point point)
{
    assign(cursor_, point);
}

void FakeDesktop::putClipboardText(std::optional<std::string> text)
{
    assign(clipboard_, std::move(text));
}

std::optional<std::string> FakeDesktop::clipboardContents() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return clipboard_;
}

std::vector<FakeEvent> FakeDesktop::events() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
}

std::vector<std::string> FakeDesktop::eventLines(std::set<FakeCall> only) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> lines;
    for (const auto &e : events_)
        if (only.empty() || only.count(e.call))
            lines.push_back(e.describe());
    return lines;
}

void FakeDesktop::clearEvents()
{
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
}

bool FakeDesktop::waitForEvents(const std::function<bool(const std::vector<FakeEvent> &)> &done,
                                std::chrono::milliseconds limit) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return done(events_); });
}

FakeWindow *FakeDesktop::liveWindow(WindowHandle handle)
{
    auto it = windows_.find(handle);
    if (it == windows_.end() || !it->second.exists)
        return nullptr;
    return &it->second;
}

void FakeDesktop::record(FakeEvent event)
{
    event.time = Clock::now();
    events_.push_back(std::move(event));
    changed_.notify_all();
}

Status FakeDesktop::recordOutcome(FakeEvent event, bool fails, const char *why)
{
    event.ok = !fails;
    record(event);
    return fails ? Status::failure(why) : Status::success();
}

// ---- Desktop ----

WindowHandle FakeDesktop::foregroundWindow()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return foreground_;
}

bool FakeDesktop::windowExists(WindowHandle window)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return liveWindow(window) != nullptr;
}

std::string FakeDesktop::windowTitle(WindowHandle window)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const FakeWindow *w = liveWindow(window);
    return w ? w->title : std::string();
}

std::vector<std::string> FakeDesktop::windowClassNames(WindowHandle window)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const FakeWindow *w = liveWindow(window);
    return w ? w->classNames : std::vector<std::string>();
}

std::optional<Rect> FakeDesktop::windowRect(WindowHandle window)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const FakeWindow *w = liveWindow(window);
    if (!w)
        return std::nullopt;
    return w->rect;
}

int FakeDesktop::windowDpi(WindowHandle window)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const FakeWindow *w = liveWindow(window);
    return w ? w->dpi : kDefaultDpi;
}

std::optional<Rect> FakeDesktop::monitorWorkArea(WindowHandle window)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const FakeWindow *w = liveWindow(window);
    if (!w)
        return std::nullopt;
    std::vector<Rect> areas;
    for (const FakeMonitor &monitor : monitors_)
        areas.push_back(monitor.area);
    const int index = monitorHolding(w->rect, areas);
    if (index < 0)
        return std::nullopt;
    const FakeMonitor &monitor = monitors_[std::size_t(index)];
    return monitor.workArea.width > 0 ? monitor.workArea : monitor.area;
}

bool FakeDesktop::isOwnProcessWindow(WindowHandle window)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const FakeWindow *w = liveWindow(window);
    return w && w->ownProcess;
}

Status FakeDesktop::showWindow(WindowHandle window)
{
    std::lock_guard<std::mutex> lock(mutex_);
    FakeWindow *w = liveWindow(window);
    if (w)
        w->visible = true;
    FakeEvent e(FakeCall::Show);
    e.window = window;
    return recordOutcome(e, !w, "no such window");
}

Status FakeDesktop::hideWindow(WindowHandle window)
{
    std::lock_guard<std::mutex> lock(mutex_);
    FakeWindow *w = liveWindow(window);
    if (w)
        w->visible = false;
    FakeEvent e(FakeCall::Hide);
    e.window = window;
    return recordOutcome(e, !w, "no such window");
}

Status FakeDesktop::placeTopmost(WindowHandle window, const Rect &outer)
{
    std::lock_guard<std::mutex> lock(mutex_);
    FakeWindow *w = liveWindow(window);
    if (w) {
        w->rect = outer;
        w->visible = true;
        w->topmost = true;
    }
    FakeEvent e(FakeCall::PlaceTopmost);
    e.window = window;
    e.rect = outer;
    return recordOutcome(e, !w, "no such window");
}

Status FakeDesktop::bringToFront(WindowHandle window)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const bool fails = refuseFront_ || !liveWindow(window);
    if (!fails)
        foreground_ = window;
    FakeEvent e(FakeCall::BringToFront);
    e.window = window;
    return recordOutcome(
        e, fails, refuseFront_ ? "the window was not brought to the front" : "no such window");
}

std::optional<PixelBuffer> FakeDesktop::captureClientRegion(WindowHandle window, const Rect &region)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const FakeWindow *w = liveWindow(window);
    FakeEvent e(FakeCall::Capture);
    e.window = window;
    e.rect = region;
    // Clipped to the client area, as a capture of what the screen shows would be.
    const int left = std::max(region.x, 0);
    const int top = std::max(region.y, 0);
    const int right = w ? std::min(region.x + region.width, w->client.width) : 0;
    const int bottom = w ? std::min(region.y + region.height, w->client.height) : 0;
    e.ok = w && right > left && bottom > top;
    record(e);
    if (!e.ok)
        return std::nullopt;
    PixelBuffer out;
    out.width = right - left;
    out.height = bottom - top;
    out.pixels.reserve(std::size_t(out.width) * out.height);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            out.pixels.push_back(w->client.at(x, y));
    return out;
}

Status FakeDesktop::setClipboardText(const std::string &utf8)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!clipboardFails_)
        clipboard_ = utf8;
    FakeEvent e(FakeCall::SetClipboard);
    e.text = utf8;
    return recordOutcome(e, clipboardFails_, "the clipboard could not be opened");
}

std::optional<std::string> FakeDesktop::clipboardText()
{
    std::lock_guard<std::mutex> lock(mutex_);
    FakeEvent e(FakeCall::GetClipboard);
    e.ok = !clipboardFails_;
    record(e);
    if (clipboardFails_)
        return std::nullopt;
    return clipboard_;
}

Status FakeDesktop::keyEvent(FakeCall call, int virtualKey)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const bool fails = inputFails_ || (failingKey_ != 0 && virtualKey == failingKey_);
    if (!fails && call == FakeCall::KeyDown)
        keysDown_.insert(virtualKey);
    if (!fails && call == FakeCall::KeyUp)
        keysDown_.erase(virtualKey);
    FakeEvent e(call);
    e.key = virtualKey;
    return recordOutcome(e, fails, "key input was refused");
}

Status FakeDesktop::keyDown(int virtualKey)
{
    return keyEvent(FakeCall::KeyDown, virtualKey);
}

Status FakeDesktop::keyUp(int virtualKey)
{
    return keyEvent(FakeCall::KeyUp, virtualKey);
}

Status FakeDesktop::typeCharacter(char32_t character)
{
    std::lock_guard<std::mutex> lock(mutex_);
    FakeEvent e(FakeCall::TypeCharacter);
    e.key = int(character);
    return recordOutcome(e, inputFails_, "key input was refused");
}

bool FakeDesktop::modifiersHeld()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return userModifiers_ || std::any_of(keysDown_.begin(), keysDown_.end(), isModifierKey);
}

Point FakeDesktop::cursorPosition()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return cursor_;
}

Status FakeDesktop::moveCursor(int x, int y)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!inputFails_)
        cursor_ = {x, y};
    FakeEvent e(FakeCall::MoveCursor);
    e.point = {x, y};
    return recordOutcome(e, inputFails_, "mouse input was refused");
}

Status FakeDesktop::mouseButton(MouseButton button, bool down)
{
    std::lock_guard<std::mutex> lock(mutex_);
    FakeEvent e(down ? FakeCall::MouseDown : FakeCall::MouseUp);
    e.button = button;
    e.point = cursor_;
    return recordOutcome(e, inputFails_, "mouse input was refused");
}

Status FakeDesktop::openWithRegisteredApplication(const std::string &path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    FakeEvent e(FakeCall::OpenFile);
    e.text = path;
    return recordOutcome(e, openFails_, "no application is registered for the file");
}

} // namespace platform
