#include "platform/win32/clipboard.h"

#include "platform/win32/wide_text.h"

#include <windows.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace platform::win32 {
namespace {

// Holds the clipboard open for one operation. Another program may hold it for a moment
// (clipboard managers do), so opening is retried briefly.
class OpenClipboardScope {
public:
    OpenClipboardScope()
    {
        for (int attempt = 0; attempt < 20 && !open_; ++attempt) {
            open_ = OpenClipboard(nullptr) != 0;
            if (!open_) {
                error_ = lastErrorText("OpenClipboard");
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
    }
    ~OpenClipboardScope()
    {
        if (open_)
            CloseClipboard();
    }
    OpenClipboardScope(const OpenClipboardScope &) = delete;
    OpenClipboardScope &operator=(const OpenClipboardScope &) = delete;
    bool isOpen() const { return open_; }
    const std::string &error() const { return error_; }

private:
    bool open_ = false;
    std::string error_;
};

// Frees a global memory block unless the clipboard took it over.
class GlobalBlock {
public:
    explicit GlobalBlock(std::size_t bytes) : handle_(GlobalAlloc(GMEM_MOVEABLE, bytes)) {}
    ~GlobalBlock()
    {
        if (handle_)
            GlobalFree(handle_);
    }
    GlobalBlock(const GlobalBlock &) = delete;
    GlobalBlock &operator=(const GlobalBlock &) = delete;
    HGLOBAL get() const { return handle_; }
    void release() { handle_ = nullptr; }

private:
    HGLOBAL handle_;
};

Status fillUnicodeText(const GlobalBlock &block, const std::wstring &text)
{
    void *target = GlobalLock(block.get());
    if (!target)
        return Status::failure(lastErrorText("GlobalLock"));
    std::memcpy(target, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(block.get());
    return Status::success();
}

} // namespace

Status writeClipboardText(const std::string &utf8)
{
    const std::wstring text = toWide(utf8);
    GlobalBlock block((text.size() + 1) * sizeof(wchar_t));
    if (!block.get())
        return Status::failure(lastErrorText("GlobalAlloc"));
    if (Status filled = fillUnicodeText(block, text); !filled)
        return filled;

    OpenClipboardScope clipboard;
    if (!clipboard.isOpen())
        return Status::failure(clipboard.error());
    if (!EmptyClipboard())
        return Status::failure(lastErrorText("EmptyClipboard"));
    if (!SetClipboardData(CF_UNICODETEXT, block.get()))
        return Status::failure(lastErrorText("SetClipboardData"));
    block.release(); // the clipboard owns it now
    return Status::success();
}

std::optional<std::string> readClipboardAnsiText()
{
    OpenClipboardScope clipboard;
    if (!clipboard.isOpen())
        return std::nullopt;
    HANDLE data = GetClipboardData(CF_TEXT);
    if (!data)
        return std::nullopt;
    const auto *bytes = static_cast<const char *>(GlobalLock(data));
    if (!bytes)
        return std::nullopt;
    // The text ends at its first NUL, but never beyond the block.
    const std::size_t size = GlobalSize(data);
    const std::size_t length = strnlen(bytes, size);
    std::string text = ansiToUtf8(bytes, int(length));
    GlobalUnlock(data);
    return text;
}

} // namespace platform::win32
