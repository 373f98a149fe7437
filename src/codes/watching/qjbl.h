#pragma once
// The current chat window handle: written by the foreground watcher, read when sending.
// One word, read and written whole across threads.

#include "codes/watching/chat_sighting.h"
#include "platform/desktop.h"

void set_hwnd(platform::WindowHandle hwnd);
platform::WindowHandle get_hwnd();

// What the watcher last made of the chat window in front; ChatSighting{} before any. Read
// when sending, so that a phrase filled from the shown contact reaches only its conversation.
void set_chat_sighting(const ChatSighting &sighting);
ChatSighting get_chat_sighting();
