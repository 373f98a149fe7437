#include "platform/win32/wide_text.h"

#include <windows.h>

namespace platform::win32 {

std::wstring toWide(const std::string &utf8)
{
    if (utf8.empty())
        return {};
    const int size = int(utf8.size());
    const int needed = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(std::size_t(needed), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), needed);
    return wide;
}

std::string toUtf8(const wchar_t *text, int length)
{
    if (length <= 0)
        return {};
    const int needed = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string utf8(std::size_t(needed), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, utf8.data(), needed, nullptr, nullptr);
    return utf8;
}

std::string toUtf8(const std::wstring &text)
{
    return toUtf8(text.data(), int(text.size()));
}

std::string ansiToUtf8(const char *bytes, int length)
{
    if (length <= 0)
        return {};
    const int needed = MultiByteToWideChar(CP_ACP, 0, bytes, length, nullptr, 0);
    std::wstring wide(std::size_t(needed), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes, length, wide.data(), needed);
    return toUtf8(wide);
}

std::string errorText(unsigned long code)
{
    wchar_t *buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    std::string message = toUtf8(buffer, int(length));
    LocalFree(buffer);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.'))
        message.pop_back();
    if (message.empty())
        message = "Win32 error " + std::to_string(code);
    return message;
}

std::string lastErrorText(const char *what)
{
    return std::string(what) + ": " + errorText(GetLastError());
}

} // namespace platform::win32
