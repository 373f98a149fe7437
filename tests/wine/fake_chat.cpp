// A stand-in for a chat application on Windows: one top-level window with a chat
// profile's title and class, the contact's name drawn in a CJK font at the profile's name
// region, colour marks at known places, and an input box that records to a file what is
// pasted into it, what is sent with Enter or Ctrl+Enter, its key events and mouse clicks.
//
//   fake-chat-win32 --profile wechat|aliwangwang|qq|dingtalk|other --record FILE
//                   [--name NAME] [--title TITLE] [--class CLASS] [--at X,Y,W,H]
//                   [--scaled yes] [--font FACE] [--font-px N] [--bold 1]
//                   [--theme light|dark] [--smoothing grey|cleartype]
// --scaled: aware of the display's DPI, it lays its name strip out at that scale, as real
// chat programs do (the profile's region and font grow by dpi / 96).
// The name is drawn in kFontFace at 7/10 of the name region's height, black on white and
// smoothed in grey, unless the options say otherwise.
//
// Record lines (UTF-8, one per event, flushed at once):
//   ready <hwnd>        key down|up <vk> <ms>     paste <text>
//   send enter <text>   send ctrl+enter <text>    mouse left|right down|up <x> <y>
#include "fake_chat_layout.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <string>

namespace {

struct Options {
    std::wstring title;
    std::wstring className;
    std::wstring name = L"张三";
    std::wstring recordPath;
    RECT nameRegion{};
    bool scaled = false;
    int textIndent = 4; // the name's left margin inside the region
    int x = 100, y = 50, width = 800, height = 600;
    std::wstring fontFace = fakechat::kFontFace;
    int fontPixels = 0; // 0: 7/10 of the name region's height
    bool bold = false;
    bool dark = false;
    bool clearType = false;
};

struct ProfileDefaults {
    const wchar_t *profile;
    const wchar_t *title; // %s is the contact name
    const wchar_t *className;
    RECT nameRegion; // left, top, width, height in client pixels
};

const ProfileDefaults kProfiles[] = {
    {L"wechat", L"微信", L"WeChatMainWndForPC", {329, 23, 350, 30}},
    {L"aliwangwang", L"%s - 阿里旺旺", L"StandardFrame", {161, 18, 360, 45}},
    {L"qq", L"%s等3人", L"TXGuiFoundation", {0, 0, 0, 0}},
    {L"dingtalk", L"钉钉", L"StandardFrame_DingTalk", {374, 37, 272, 25}},
    {L"other", L"记事本", L"FakeChatOtherApp", {0, 0, 0, 0}},
};

FILE *record = nullptr;
HWND inputBox = nullptr;
WNDPROC inputBoxDefault = nullptr;
Options options;

std::string utf8(const std::wstring &text)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(std::size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

void recordLine(const std::wstring &line)
{
    if (!record)
        return;
    std::wstring flat;
    for (wchar_t c : line)
        flat += (c == L'\r')   ? std::wstring()
                : (c == L'\n') ? std::wstring(L"\\n")
                               : std::wstring(1, c);
    const std::string bytes = utf8(flat) + "\n";
    std::fwrite(bytes.data(), 1, bytes.size(), record);
    std::fflush(record);
}

std::wstring inputText()
{
    const int length = GetWindowTextLengthW(inputBox);
    std::wstring text(std::size_t(length) + 1, L'\0');
    GetWindowTextW(inputBox, text.data(), length + 1);
    text.resize(std::size_t(length));
    return text;
}

std::wstring clipboardUnicodeText()
{
    std::wstring text;
    if (!OpenClipboard(nullptr))
        return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto *chars = static_cast<const wchar_t *>(GlobalLock(data))) {
            text = chars;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

void recordKey(const wchar_t *direction, WPARAM key)
{
    recordLine(std::wstring(L"key ") + direction + L" " + std::to_wstring(key) + L" " +
               std::to_wstring(GetMessageTime()));
}

LRESULT CALLBACK inputBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        recordKey(L"down", wParam);
        if (wParam == VK_RETURN) {
            const bool ctrl = GetKeyState(VK_CONTROL) < 0;
            recordLine(std::wstring(ctrl ? L"send ctrl+enter " : L"send enter ") + inputText());
            SetWindowTextW(inputBox, L"");
            return 0;
        }
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        recordKey(L"up", wParam);
        break;
    case WM_CHAR:
        if (wParam == L'\r' || wParam == L'\n')
            return 0; // sending is handled on key down
        break;
    case WM_PASTE:
        recordLine(L"paste " + clipboardUnicodeText());
        break;
    default:
        break;
    }
    return CallWindowProcW(inputBoxDefault, window, message, wParam, lParam);
}

void paintWindow(HWND window)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    HBRUSH ground = CreateSolidBrush(options.dark ? RGB(0x2b, 0x2b, 0x2b) : RGB(0xff, 0xff, 0xff));
    FillRect(dc, &client, ground);
    DeleteObject(ground);

    for (const fakechat::Mark &mark : fakechat::kMarks) {
        HBRUSH brush = CreateSolidBrush(RGB(mark.red, mark.green, mark.blue));
        RECT r{mark.x, mark.y, mark.x + mark.width, mark.y + mark.height};
        FillRect(dc, &r, brush);
        DeleteObject(brush);
    }

    const RECT &region = options.nameRegion;
    if (region.right > 0 && region.bottom > 0) {
        const int pixels = options.fontPixels ? options.fontPixels : region.bottom * 7 / 10;
        HFONT font = CreateFontW(-pixels, 0, 0, 0, options.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE,
                                 FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                 options.clearType ? CLEARTYPE_QUALITY : ANTIALIASED_QUALITY,
                                 DEFAULT_PITCH, options.fontFace.c_str());
        HGDIOBJ previous = SelectObject(dc, font);
        SetTextColor(dc, options.dark ? RGB(0xe6, 0xe6, 0xe6) : RGB(0, 0, 0));
        SetBkMode(dc, TRANSPARENT);
        RECT box{region.left + options.textIndent, region.top, region.left + region.right,
                 region.top + region.bottom};
        DrawTextW(dc, options.name.c_str(), -1, &box,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, previous);
        DeleteObject(font);
    }
    EndPaint(window, &paint);
}

void recordMouse(const wchar_t *what, HWND window, LPARAM lParam)
{
    POINT p{short(LOWORD(lParam)), short(HIWORD(lParam))};
    ClientToScreen(window, &p);
    recordLine(std::wstring(L"mouse ") + what + L" " + std::to_wstring(p.x) + L" " +
               std::to_wstring(p.y));
}

LRESULT CALLBACK chatWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        RECT client;
        GetClientRect(window, &client);
        inputBox =
            CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                            WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL,
                            10, client.bottom - 110, client.right - 20, 100, window, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
        inputBoxDefault = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(inputBox, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(inputBoxProc)));
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE)
            SetFocus(inputBox);
        return 0;
    case WM_SETFOCUS:
        SetFocus(inputBox);
        return 0;
    case WM_PAINT:
        paintWindow(window);
        return 0;
    case WM_LBUTTONDOWN:
        recordMouse(L"left down", window, lParam);
        return 0;
    case WM_LBUTTONUP:
        recordMouse(L"left up", window, lParam);
        return 0;
    case WM_RBUTTONDOWN:
        recordMouse(L"right down", window, lParam);
        return 0;
    case WM_RBUTTONUP:
        recordMouse(L"right up", window, lParam);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

bool applyProfile(const std::wstring &profile)
{
    for (const ProfileDefaults &p : kProfiles) {
        if (profile != p.profile)
            continue;
        std::wstring title = p.title;
        if (const auto at = title.find(L"%s"); at != std::wstring::npos)
            title.replace(at, 2, options.name);
        if (options.title.empty())
            options.title = title;
        if (options.className.empty())
            options.className = p.className;
        options.nameRegion = p.nameRegion;
        return true;
    }
    return false;
}

bool parseOptions(int argc, wchar_t **argv)
{
    std::wstring profile = L"other";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::wstring key = argv[i];
        const wchar_t *value = argv[i + 1];
        if (key == L"--profile")
            profile = value;
        else if (key == L"--name")
            options.name = value;
        else if (key == L"--title")
            options.title = value;
        else if (key == L"--class")
            options.className = value;
        else if (key == L"--record")
            options.recordPath = value;
        else if (key == L"--scaled")
            options.scaled = std::wstring(value) == L"yes";
        else if (key == L"--font")
            options.fontFace = value;
        else if (key == L"--font-px")
            options.fontPixels = std::wcstol(value, nullptr, 10);
        else if (key == L"--bold")
            options.bold = std::wstring(value) == L"1";
        else if (key == L"--theme")
            options.dark = std::wstring(value) == L"dark";
        else if (key == L"--smoothing")
            options.clearType = std::wstring(value) == L"cleartype";
        else if (key == L"--at" && std::swscanf(value, L"%d,%d,%d,%d", &options.x, &options.y,
                                                &options.width, &options.height) != 4)
            return false;
    }
    return applyProfile(profile);
}

// The name region (left, top, width, height) at the system DPI, which a DPI-aware program
// reads unscaled.
void layOutAtTheDisplaysDpi()
{
    SetProcessDPIAware();
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    const auto scale = [dpi](LONG pixels) { return LONG(std::lround(double(pixels) * dpi / 96)); };
    RECT &r = options.nameRegion;
    r = {scale(r.left), scale(r.top), scale(r.right), scale(r.bottom)};
    options.textIndent = scale(options.textIndent);
    recordLine(L"dpi " + std::to_wstring(dpi));
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (!parseOptions(argc, argv)) {
        std::fputs("fake-chat-win32: bad arguments\n", stderr);
        return 2;
    }
    if (!options.recordPath.empty())
        record = _wfopen(options.recordPath.c_str(), L"ab");
    if (options.scaled)
        layOutAtTheDisplaysDpi();

    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = chatWindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    windowClass.lpszClassName = options.className.c_str();
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, options.className.c_str(), options.title.c_str(),
                                  WS_OVERLAPPEDWINDOW, options.x, options.y, options.width,
                                  options.height, nullptr, nullptr, instance, nullptr);
    if (!window)
        return 1;
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    SetForegroundWindow(window);
    recordLine(L"ready " + std::to_wstring(reinterpret_cast<std::uintptr_t>(window)));

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (record)
        std::fclose(record);
    return 0;
}
