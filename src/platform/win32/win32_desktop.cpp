#include "platform/win32/win32_desktop.h"

#include "platform/win32/clipboard.h"
#include "platform/win32/wide_text.h"

#include <windows.h>

#include <shellapi.h>

#include <algorithm>

namespace platform::win32 {
namespace {

HWND toHwnd(WindowHandle window)
{
    return reinterpret_cast<HWND>(window);
}

Status noWindow()
{
    return Status::failure("no such window");
}

// True when Windows took the request; the switch itself may land a moment later.
bool setForeground(HWND target)
{
    return SetForegroundWindow(target) != 0;
}

// Joins the input state of the thread that owns the foreground window, which lets this
// thread hand the foreground on.
bool setForegroundAttached(HWND target)
{
    const DWORD self = GetCurrentThreadId();
    const DWORD owner = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
    const bool attached = owner != 0 && owner != self && AttachThreadInput(self, owner, TRUE);
    const bool taken = SetForegroundWindow(target) != 0;
    BringWindowToTop(target);
    if (attached)
        AttachThreadInput(self, owner, FALSE);
    return taken;
}

Status sendInput(INPUT input)
{
    if (SendInput(1, &input, sizeof(INPUT)) != 1)
        return Status::failure(lastErrorText("SendInput"));
    return Status::success();
}

bool isExtendedKey(int virtualKey)
{
    switch (virtualKey) {
    case VK_RCONTROL:
    case VK_RMENU:
    case VK_INSERT:
    case VK_DELETE:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_NUMLOCK:
    case VK_DIVIDE:
    case VK_LWIN:
    case VK_RWIN:
    case VK_APPS:
        return true;
    default:
        return false;
    }
}

Status sendKey(int virtualKey, bool up)
{
    if (virtualKey <= 0 || virtualKey > 0xfe)
        return Status::failure("invalid virtual-key code " + std::to_string(virtualKey));
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = WORD(virtualKey);
    input.ki.wScan = WORD(MapVirtualKeyW(UINT(virtualKey), MAPVK_VK_TO_VSC));
    input.ki.dwFlags =
        (up ? KEYEVENTF_KEYUP : 0) | (isExtendedKey(virtualKey) ? KEYEVENTF_EXTENDEDKEY : 0);
    return sendInput(input);
}

// An Alt press and release lifts the foreground lock that keeps a background process from
// taking the foreground.
void tapAlt()
{
    sendKey(VK_MENU, false);
    sendKey(VK_MENU, true);
}

// The screen's pixels in a rectangle of screen coordinates, as 32-bit top-down rows.
class ScreenGrab {
public:
    ScreenGrab(int width, int height) : screen_(GetDC(nullptr))
    {
        memory_ = CreateCompatibleDC(screen_);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height; // top-down rows
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        bitmap_ = CreateDIBSection(screen_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
        if (memory_ && bitmap_)
            previous_ = SelectObject(memory_, bitmap_);
    }
    ~ScreenGrab()
    {
        if (previous_)
            SelectObject(memory_, previous_);
        if (bitmap_)
            DeleteObject(bitmap_);
        if (memory_)
            DeleteDC(memory_);
        if (screen_)
            ReleaseDC(nullptr, screen_);
    }
    ScreenGrab(const ScreenGrab &) = delete;
    ScreenGrab &operator=(const ScreenGrab &) = delete;

    std::optional<PixelBuffer> copy(POINT origin, int width, int height)
    {
        if (!previous_ || !bits_)
            return std::nullopt;
        if (!BitBlt(memory_, 0, 0, width, height, screen_, origin.x, origin.y,
                    SRCCOPY | CAPTUREBLT))
            return std::nullopt;
        GdiFlush();
        PixelBuffer buffer;
        buffer.width = width;
        buffer.height = height;
        const auto *source = static_cast<const std::uint32_t *>(bits_);
        buffer.pixels.assign(source, source + std::size_t(width) * std::size_t(height));
        for (std::uint32_t &pixel : buffer.pixels)
            pixel |= 0xff000000u; // BI_RGB leaves the top byte undefined
        return buffer;
    }

private:
    HDC screen_;
    HDC memory_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    void *bits_ = nullptr;
};

} // namespace

WindowHandle Win32Desktop::foregroundWindow()
{
    return reinterpret_cast<WindowHandle>(GetForegroundWindow());
}

bool Win32Desktop::windowExists(WindowHandle window)
{
    return window != kNoWindow && IsWindow(toHwnd(window));
}

std::string Win32Desktop::windowTitle(WindowHandle window)
{
    const int length = GetWindowTextLengthW(toHwnd(window));
    if (length <= 0)
        return {};
    std::wstring title(std::size_t(length) + 1, L'\0');
    const int copied = GetWindowTextW(toHwnd(window), title.data(), length + 1);
    return toUtf8(title.data(), copied);
}

std::vector<std::string> Win32Desktop::windowClassNames(WindowHandle window)
{
    if (!windowExists(window))
        return {};
    wchar_t name[257] = {}; // class names are at most 256 characters
    const int length = GetClassNameW(toHwnd(window), name, 257);
    return {toUtf8(name, length)};
}

std::optional<Rect> Win32Desktop::windowRect(WindowHandle window)
{
    RECT r;
    if (window == kNoWindow || !GetWindowRect(toHwnd(window), &r))
        return std::nullopt;
    return Rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

namespace {

// Looked up at run time: GetDpiForMonitor needs Windows 8.1, GetDpiForWindow Windows 10.
template <class Function> Function *systemFunction(const wchar_t *library, const char *name)
{
    HMODULE module = GetModuleHandleW(library);
    if (!module)
        module = LoadLibraryW(library);
    return module ? reinterpret_cast<Function *>(
                        reinterpret_cast<void *>(GetProcAddress(module, name)))
                  : nullptr;
}

using GetDpiForMonitorFunction = HRESULT WINAPI(HMONITOR, int, UINT *, UINT *);
using GetDpiForWindowFunction = UINT WINAPI(HWND);
constexpr int kEffectiveDpi = 0; // MDT_EFFECTIVE_DPI

int systemDpi()
{
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen)
        ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : kDefaultDpi;
}

} // namespace

int Win32Desktop::windowDpi(WindowHandle window)
{
    // The monitor's DPI first: a window that is not aware of its monitor's DPI (or only of
    // the system's) is stretched to it, so that is the scale the screen shows it at.
    static auto *const forMonitor =
        systemFunction<GetDpiForMonitorFunction>(L"shcore.dll", "GetDpiForMonitor");
    static auto *const forWindow =
        systemFunction<GetDpiForWindowFunction>(L"user32.dll", "GetDpiForWindow");
    if (!windowExists(window))
        return systemDpi();
    UINT dpiX = 0, dpiY = 0;
    if (forMonitor &&
        forMonitor(MonitorFromWindow(toHwnd(window), MONITOR_DEFAULTTONEAREST), kEffectiveDpi,
                   &dpiX, &dpiY) == S_OK &&
        dpiX > 0)
        return int(dpiX);
    if (forWindow)
        if (const UINT dpi = forWindow(toHwnd(window)))
            return int(dpi);
    return systemDpi();
}

std::optional<Rect> Win32Desktop::monitorWorkArea(WindowHandle window)
{
    if (!windowExists(window))
        return std::nullopt;
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(MonitorFromWindow(toHwnd(window), MONITOR_DEFAULTTONEAREST), &info))
        return std::nullopt;
    const RECT &r = info.rcWork;
    return Rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

bool Win32Desktop::isOwnProcessWindow(WindowHandle window)
{
    // Reads the window's owner without sending it a message.
    DWORD process = 0;
    if (window == kNoWindow || !GetWindowThreadProcessId(toHwnd(window), &process))
        return false;
    return process == GetCurrentProcessId();
}

namespace {
// Posted rather than sent: ShowWindow on another thread's window waits until that thread
// pumps messages, and the GUI thread may be waiting on the watcher thread that calls this.
Status showAsync(HWND window, int command)
{
    if (!IsWindow(window))
        return noWindow();
    // For a window of the calling thread it answers the previous visibility, not success.
    ShowWindowAsync(window, command);
    return Status::success();
}
} // namespace

Status Win32Desktop::showWindow(WindowHandle window)
{
    // Not activated: shown beside the chat window, it must leave the keyboard to the chat.
    return showAsync(toHwnd(window), SW_SHOWNA);
}

Status Win32Desktop::hideWindow(WindowHandle window)
{
    return showAsync(toHwnd(window), SW_HIDE);
}

Status Win32Desktop::placeTopmost(WindowHandle window, const Rect &outer)
{
    if (!windowExists(window))
        return noWindow();
    if (!SetWindowPos(toHwnd(window), HWND_TOPMOST, outer.x, outer.y, outer.width, outer.height,
                      SWP_SHOWWINDOW | SWP_NOACTIVATE))
        return Status::failure(lastErrorText("SetWindowPos"));
    return Status::success();
}

Status Win32Desktop::bringToFront(WindowHandle window)
{
    if (!windowExists(window))
        return noWindow();
    const HWND target = toHwnd(window);
    if (IsIconic(target))
        ShowWindow(target, SW_RESTORE);
    if (setForeground(target))
        return Status::success();
    AllowSetForegroundWindow(ASFW_ANY);
    if (setForegroundAttached(target))
        return Status::success();
    tapAlt();
    if (setForeground(target))
        return Status::success();
    return Status::failure("the window did not come to the front (SetForegroundWindow refused)");
}

std::optional<PixelBuffer> Win32Desktop::captureClientRegion(WindowHandle window,
                                                             const Rect &region)
{
    if (!windowExists(window) || region.width <= 0 || region.height <= 0)
        return std::nullopt;
    POINT origin{region.x, region.y};
    if (!ClientToScreen(toHwnd(window), &origin))
        return std::nullopt;
    ScreenGrab grab(region.width, region.height);
    return grab.copy(origin, region.width, region.height);
}

Status Win32Desktop::setClipboardText(const std::string &utf8)
{
    return writeClipboardText(utf8);
}

std::optional<std::string> Win32Desktop::clipboardText()
{
    return readClipboardAnsiText();
}

Status Win32Desktop::keyDown(int virtualKey)
{
    return sendKey(virtualKey, false);
}

Status Win32Desktop::keyUp(int virtualKey)
{
    return sendKey(virtualKey, true);
}

Status Win32Desktop::typeCharacter(char32_t character)
{
    std::u16string units;
    if (character >= 0x10000) {
        const char32_t rest = character - 0x10000;
        units = {char16_t(0xd800 + (rest >> 10)), char16_t(0xdc00 + (rest & 0x3ff))};
    } else {
        units = {char16_t(character)};
    }
    std::vector<INPUT> inputs;
    for (DWORD flags : {DWORD(KEYEVENTF_UNICODE), DWORD(KEYEVENTF_UNICODE | KEYEVENTF_KEYUP)}) {
        for (char16_t unit : units) {
            INPUT input{};
            input.type = INPUT_KEYBOARD;
            input.ki.wScan = WORD(unit);
            input.ki.dwFlags = flags;
            inputs.push_back(input);
        }
    }
    if (SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT)) != inputs.size())
        return Status::failure(lastErrorText("SendInput"));
    return Status::success();
}

bool Win32Desktop::modifiersHeld()
{
    const int keys[] = {VK_SHIFT, VK_CONTROL, VK_MENU, VK_LWIN, VK_RWIN};
    return std::any_of(std::begin(keys), std::end(keys),
                       [](int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; });
}

Point Win32Desktop::cursorPosition()
{
    POINT p{};
    GetCursorPos(&p);
    return {p.x, p.y};
}

Status Win32Desktop::moveCursor(int x, int y)
{
    if (!SetCursorPos(x, y))
        return Status::failure(lastErrorText("SetCursorPos"));
    return Status::success();
}

Status Win32Desktop::mouseButton(MouseButton button, bool down)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    if (button == MouseButton::Left)
        input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    else
        input.mi.dwFlags = down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP;
    return sendInput(input);
}

Status Win32Desktop::openWithRegisteredApplication(const std::string &path)
{
    if (path.empty())
        return Status::failure("no file to open");
    std::wstring file = toWide(path);
    std::replace(file.begin(), file.end(), L'/', L'\\');
    // The file alone, no parameters: the shell starts the application registered for it.
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (result <= 32)
        return Status::failure("ShellExecute " + path + ": " + errorText(GetLastError()));
    return Status::success();
}

} // namespace platform::win32

namespace platform {

Desktop &systemDesktop()
{
    static win32::Win32Desktop desktop;
    return desktop;
}

} // namespace platform
