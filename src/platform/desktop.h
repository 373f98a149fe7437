#pragma once
// The one seam between the program and the window system. Everything the program asks of
// other windows goes through `Desktop`, and what it does with the clipboard, the keyboard
// and the mouse through the desktop's `InputExecutor`, so the logic above it runs on the
// fake desktop in tests and on the real back ends for real. The watcher only looks at
// windows; only sending a phrase types.
// Plain C++ types cross it: UTF-8 text, integer handles (0 is none), rectangles, pixels.

#include "status/status.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A native top-level window handle (HWND on Windows, the client Window id on X11).
using WindowHandle = std::uintptr_t;
constexpr WindowHandle kNoWindow = 0;

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect &o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    bool operator!=(const Rect &o) const { return !(*this == o); }
};

constexpr int kDefaultDpi = 96;

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point &o) const { return x == o.x && y == o.y; }
};

// Pixels as the screen shows them, row-major, 0xAARRGGBB (alpha 0xff).
struct PixelBuffer {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

// Every call that can fail answers a Status; `error` says why when !ok.
using cn::Status;

enum class MouseButton { Left, Right };

// Virtual-key codes the program uses (Windows values; back ends map them).
namespace vk {
constexpr int Enter = 13;
constexpr int Shift = 16;
constexpr int Control = 17;
constexpr int Alt = 18;
constexpr int V = 86;
} // namespace vk

// Synthesized input and the clipboard: what sending a phrase does to the chat window.
class InputExecutor {
public:
    virtual ~InputExecutor() = default;

    // Clipboard. Each call opens and closes the clipboard itself, also when it fails, so
    // the clipboard is never left open for other programs.
    virtual Status setClipboardText(const std::string &utf8) = 0;
    // The clipboard's text as the ANSI code page's bytes, decoded (GBK on code page 936).
    virtual std::optional<std::string> clipboardText() = 0;

    // Keyboard, by Windows virtual-key code.
    virtual Status keyDown(int virtualKey) = 0;
    virtual Status keyUp(int virtualKey) = 0;
    // Types one character (Unicode input), down and up.
    virtual Status typeCharacter(char32_t character) = 0;
    // True while the user holds Shift, Ctrl, Alt or the system key.
    virtual bool modifiersHeld() = 0;

    // Mouse.
    virtual Point cursorPosition() = 0;
    virtual Status moveCursor(int x, int y) = 0;
    virtual Status mouseButton(MouseButton button, bool down) = 0;
};

class Desktop {
public:
    virtual ~Desktop() = default;

    // Windows.
    virtual WindowHandle foregroundWindow() = 0;
    virtual bool windowExists(WindowHandle window) = 0;
    virtual std::string windowTitle(WindowHandle window) = 0;
    // Every class name the window carries: one on Windows, WM_CLASS's instance and class on X11.
    virtual std::vector<std::string> windowClassNames(WindowHandle window) = 0;
    // The outer rectangle, frame included (GetWindowRect); nullopt when the window is gone.
    virtual std::optional<Rect> windowRect(WindowHandle window) = 0;
    // The dots per inch the window is drawn at: 96 at 100% display scaling, 120 at 125%,
    // 144 at 150%, 192 at 200%. Pixel sizes the program knows at 100% scale by dpi / 96.
    virtual int windowDpi(WindowHandle window) = 0;
    // The work area (the monitor less task bars and docks) of the monitor that holds most
    // of the window, or the nearest one; nullopt when the window is gone.
    virtual std::optional<Rect> monitorWorkArea(WindowHandle window) = 0;
    // True for a window this very process opened (any of its dialogs and message boxes too).
    // Never waits on the window's thread, so it is safe against the program's own windows.
    virtual bool isOwnProcessWindow(WindowHandle window) = 0;
    // May take effect only once the window's thread gets to it (Win32: ShowWindowAsync), so
    // a caller never waits on the program's own GUI thread. Shown without taking the front.
    virtual Status showWindow(WindowHandle window) = 0;
    virtual Status hideWindow(WindowHandle window) = 0;
    // SetWindowPos(window, HWND_TOPMOST, outer rect, SWP_SHOWWINDOW | SWP_NOACTIVATE).
    virtual Status placeTopmost(WindowHandle window, const Rect &outer) = 0;
    // Asks for the window to come to the front with the keyboard focus and returns at once:
    // window systems carry the request out asynchronously. Fails only when the request
    // itself is refused (no such window, a hidden one); a caller that must know waits for
    // foregroundWindow() to name the window.
    virtual Status bringToFront(WindowHandle window) = 0;
    // A region of the window's client area as the screen shows it. Safe from any thread.
    virtual std::optional<PixelBuffer> captureClientRegion(WindowHandle window,
                                                           const Rect &region) = 0;

    // Opens a file with its registered application, never through a command interpreter.
    // `path` is UTF-8 on Windows; elsewhere the file name's own bytes (the locale's encoding).
    virtual Status openWithRegisteredApplication(const std::string &path) = 0;

    // The keyboard, mouse and clipboard of this desktop; lives as long as the desktop.
    virtual InputExecutor &input() = 0;
};

// Of `monitors`, the index of the one that holds most of `window`, or, when none overlaps
// it, the one nearest to it; -1 when there are none.
int monitorHolding(const Rect &window, const std::vector<Rect> &monitors);

// The build's real back end (win32 on Windows, x11 elsewhere); created on first use.
Desktop &systemDesktop();

} // namespace platform
