#include "codes/watching/qjbl.h"

#include <atomic>
#include <mutex>

namespace {
std::atomic<platform::WindowHandle> currentChatWindow{platform::kNoWindow};
std::mutex sightingMutex;
ChatSighting chatSighting;
} // namespace

void set_hwnd(platform::WindowHandle hwnd)
{
    currentChatWindow.store(hwnd);
}

platform::WindowHandle get_hwnd()
{
    return currentChatWindow.load();
}

void set_chat_sighting(const ChatSighting &sighting)
{
    std::lock_guard<std::mutex> lock(sightingMutex);
    chatSighting = sighting;
}

ChatSighting get_chat_sighting()
{
    std::lock_guard<std::mutex> lock(sightingMutex);
    return chatSighting;
}
