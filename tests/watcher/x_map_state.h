#pragma once
// Whether a window is mapped and viewable, asked of the X server directly (Xlib's macros
// stay out of the tests' headers).

#include <cstdint>

bool windowViewable(std::uintptr_t window);
