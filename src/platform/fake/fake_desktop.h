#pragma once
// A scripted desktop for tests. A test adds windows (title, class names, outer rectangle,
// client pixels), decides which one is in front and which calls fail, and afterwards reads
// the time-stamped record of every call that acted on the desktop. Thread-safe: a watcher
// thread may use it while the test thread drives it.

#include "platform/desktop.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>

namespace platform {

struct FakeWindow {
    std::string title;
    // Every class name (on X11: WM_CLASS's instance, then its class).
    std::vector<std::string> classNames;
    Rect rect;          // outer rectangle, frame included
    PixelBuffer client; // what the screen shows of the client area
    bool exists = true;
    bool visible = true;
    bool topmost = false;
    bool ownProcess = false; // opened by the process under test, as its dialogs are
    int dpi = kDefaultDpi;
};

struct FakeMonitor {
    Rect area;
    Rect workArea; // the area less task bars; an empty one means the whole monitor
};

enum class FakeCall {
    Show,
    Hide,
    PlaceTopmost,
    BringToFront,
    Capture,
    SetClipboard,
    GetClipboard,
    KeyDown,
    KeyUp,
    TypeCharacter,
    MoveCursor,
    MouseDown,
    MouseUp,
    OpenFile,
};

// One recorded call. Fields that do not apply to the call keep their defaults.
struct FakeEvent {
    explicit FakeEvent(FakeCall kind) : call(kind) {}

    FakeCall call;
    WindowHandle window = kNoWindow;
    int key = 0; // virtual-key code, or the character typed
    MouseButton button = MouseButton::Left;
    Rect rect;        // placement or capture region
    Point point;      // cursor target
    std::string text; // clipboard text or file path
    bool ok = true;   // false when the fake made the call fail
    std::chrono::steady_clock::time_point time;

    // A short readable form, e.g. "key down 17", "front 3", "clipboard set 您好",
    // "place 3 900,50 300x600", "mouse left up", "move 10,20", "open a b.xlsx";
    // a failed call ends in " failed".
    std::string describe() const;
};

class FakeDesktop : public Desktop, public InputExecutor {
public:
    using Clock = std::chrono::steady_clock;

    // Adds a window and returns its handle; `handle` 0 picks the next free one (from 1).
    WindowHandle addWindow(FakeWindow window, WindowHandle handle = kNoWindow);
    WindowHandle addWindow(const std::string &title, const std::string &className,
                           const Rect &rect);
    // A copy of the window as it now stands (throws std::out_of_range for unknown handles).
    FakeWindow window(WindowHandle handle) const;
    void setTitle(WindowHandle handle, const std::string &title);
    void setRect(WindowHandle handle, const Rect &rect);
    void setClientPixels(WindowHandle handle, PixelBuffer pixels);
    // The window goes away: queries answer nothing and actions on it fail.
    void closeWindow(WindowHandle handle);

    void setForeground(WindowHandle handle);
    // Without monitors, monitorWorkArea() knows none and answers nullopt.
    void setMonitors(std::vector<FakeMonitor> monitors);
    void setRefuseBringToFront(bool refuse);
    void setClipboardFails(bool fails);
    void setInputFails(bool fails); // key, character and mouse calls
    // Only this virtual-key code's down and up fail (0: none).
    void setKeyFails(int virtualKey);
    void setOpenFails(bool fails);
    // The user's own modifier keys; keys the program pressed and not yet released count too.
    void setUserHoldsModifiers(bool held);
    void setCursor(Point point);
    // Puts text on the clipboard as another program would (not recorded).
    void putClipboardText(std::optional<std::string> text);
    std::optional<std::string> clipboardContents() const;

    std::vector<FakeEvent> events() const;
    // describe() of each recorded event, optionally only of the given kinds of call.
    std::vector<std::string> eventLines(std::set<FakeCall> only = {}) const;
    void clearEvents();
    // Waits until `done` holds for the record or the time runs out; returns whether it held.
    bool waitForEvents(const std::function<bool(const std::vector<FakeEvent> &)> &done,
                       std::chrono::milliseconds limit) const;

    // Desktop
    WindowHandle foregroundWindow() override;
    bool windowExists(WindowHandle window) override;
    std::string windowTitle(WindowHandle window) override;
    std::vector<std::string> windowClassNames(WindowHandle window) override;
    std::optional<Rect> windowRect(WindowHandle window) override;
    int windowDpi(WindowHandle window) override;
    std::optional<Rect> monitorWorkArea(WindowHandle window) override;
    bool isOwnProcessWindow(WindowHandle window) override;
    Status showWindow(WindowHandle window) override;
    Status hideWindow(WindowHandle window) override;
    Status placeTopmost(WindowHandle window, const Rect &outer) override;
    Status bringToFront(WindowHandle window) override;
    std::optional<PixelBuffer> captureClientRegion(WindowHandle window,
                                                   const Rect &region) override;
    Status openWithRegisteredApplication(const std::string &path) override;
    InputExecutor &input() override { return *this; }

    // InputExecutor
    Status setClipboardText(const std::string &utf8) override;
    std::optional<std::string> clipboardText() override;
    Status keyDown(int virtualKey) override;
    Status keyUp(int virtualKey) override;
    Status typeCharacter(char32_t character) override;
    bool modifiersHeld() override;
    Point cursorPosition() override;
    Status moveCursor(int x, int y) override;
    Status mouseButton(MouseButton button, bool down) override;

private:
    // Live window for `handle`, or nullptr when unknown or closed. Needs the lock.
    FakeWindow *liveWindow(WindowHandle handle);
    // Appends the event stamped now and wakes waiters. Needs the lock.
    void record(FakeEvent event);
    Status recordOutcome(FakeEvent event, bool fails, const char *why);
    Status keyEvent(FakeCall call, int virtualKey);
    template <class T> void assign(T &field, T value)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        field = std::move(value);
    }

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::map<WindowHandle, FakeWindow> windows_;
    std::vector<FakeMonitor> monitors_;
    WindowHandle nextHandle_ = 1;
    WindowHandle foreground_ = kNoWindow;
    bool refuseFront_ = false;
    bool clipboardFails_ = false;
    bool inputFails_ = false;
    int failingKey_ = 0;
    bool openFails_ = false;
    bool userModifiers_ = false;
    std::set<int> keysDown_;
    Point cursor_;
    std::optional<std::string> clipboard_;
    std::vector<FakeEvent> events_;
};

} // namespace platform
