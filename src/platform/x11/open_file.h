#pragma once
// Opening a file with the desktop's registered application (xdg-open).

#include "platform/desktop.h"

namespace platform::x11 {

// Starts `opener` (looked up on PATH) with the path as its one argument, directly and
// never through a shell, and returns once it has started; the child is reaped in the
// background so it leaves no zombie.
Status openWith(const std::string &opener, const std::string &path);

} // namespace platform::x11
