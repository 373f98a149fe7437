#pragma once
// What the end-to-end tests ask of the X server directly, beside the desktop seam (Xlib's
// macros stay out of the tests' headers).

#include <cstdint>
#include <utility>

// Whether the window is mapped and viewable.
bool windowViewable(std::uintptr_t window);
// The client area's width and height; 0, 0 when the window is gone.
std::pair<int, int> windowClientSize(std::uintptr_t window);
// Where the client area's top-left corner stands on the screen.
std::pair<int, int> windowClientOrigin(std::uintptr_t window);
// Asks the window manager to close the window, as its close button would.
void requestClose(std::uintptr_t window);
