#include "platform/desktop.h"

// The back end in win32/ or x11/ defines systemDesktop().
