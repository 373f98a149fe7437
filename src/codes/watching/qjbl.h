#pragma once
// The current chat window handle: written by the foreground watcher, read when sending.
// One word, read and written whole across threads.

#include "platform/desktop.h"

void set_hwnd(platform::WindowHandle hwnd);
platform::WindowHandle get_hwnd();
