#pragma once
// Waiting on the GUI thread without starving it: timers, queued signals and window-system
// traffic (such as serving the clipboard) go on, while the user's own input waits until
// the pause is over, so no click can start a second action in the middle of the first.

#include <chrono>
#include <functional>

using Pause = std::function<void(std::chrono::milliseconds)>;

void pauseKeepingEventsFlowing(std::chrono::milliseconds duration);
