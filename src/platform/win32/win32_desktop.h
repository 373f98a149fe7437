#pragma once
// The desktop seam on the Win32 API (user32, gdi32, shell32), without Qt.

#include "platform/desktop.h"

namespace platform::win32 {

class Win32Desktop : public Desktop, public InputExecutor {
public:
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
};

} // namespace platform::win32
