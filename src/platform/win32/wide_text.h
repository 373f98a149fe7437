#pragma once
// Conversions between the UTF-8 text that crosses the desktop seam and the UTF-16 and
// ANSI code page text of the Win32 API.

#include <string>

namespace platform::win32 {

std::wstring toWide(const std::string &utf8);
std::string toUtf8(const wchar_t *text, int length);
std::string toUtf8(const std::wstring &text);
// Bytes in the system's ANSI code page (GBK on code page 936), decoded to UTF-8.
std::string ansiToUtf8(const char *bytes, int length);
// The system's message for a Win32 error code, as UTF-8.
std::string errorText(unsigned long code);
// "what: <message of GetLastError()>".
std::string lastErrorText(const char *what);

} // namespace platform::win32
