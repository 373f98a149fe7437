#pragma once
// Clipboard text on Win32: written as CF_UNICODETEXT, read back as the CF_TEXT bytes that
// the system converts to the ANSI code page. The clipboard is opened and closed within
// each call, and closed before any failure is returned.

#include "platform/desktop.h"

#include <optional>
#include <string>

namespace platform::win32 {

Status writeClipboardText(const std::string &utf8);
std::optional<std::string> readClipboardAnsiText();

} // namespace platform::win32
