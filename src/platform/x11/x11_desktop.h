#pragma once
// The X11 back end of the desktop seam: Xlib, EWMH and XTest, no GUI toolkit.
// Every call is serialized on one connection; the clipboard has its own (see x_clipboard.h).
// This header stays free of Xlib, whose macros (None, Bool, Status...) clash with other code.

#include "platform/desktop.h"

#include <memory>

namespace platform::x11 {

class X11Desktop : public Desktop, public InputExecutor {
public:
    // Throws std::runtime_error when the display cannot be opened.
    X11Desktop();
    ~X11Desktop() override;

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
    struct Parts;
    std::unique_ptr<Parts> p_;
};

} // namespace platform::x11
