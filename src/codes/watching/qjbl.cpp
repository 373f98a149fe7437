#include "codes/watching/qjbl.h"

#include <atomic>

namespace {
std::atomic<platform::WindowHandle> currentChatWindow{platform::kNoWindow};
}

void set_hwnd(platform::WindowHandle hwnd)
{
    currentChatWindow.store(hwnd);
}

platform::WindowHandle get_hwnd()
{
    return currentChatWindow.load();
}
