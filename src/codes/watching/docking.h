#pragma once
// Docking: the main window's frame against the chat window's right edge, its client area
// 30 pixels less tall than the request, and an open phrase window against its right side.

#include "platform/desktop.h"

class QWidget;

namespace docking {

constexpr int kClientHeightLess = 30;  // main window client height = request height - 30
constexpr int kPhraseOverlap = 5;      // phrase window x = main x + main width - 5
constexpr int kPhraseFrameWidth = 20;  // phrase frame width when the system reports none
constexpr int kPhraseFrameHeight = 38; // phrase outer height = main client height + 38

// Serves one docking request (the chat window's adjusted rectangle). Does nothing while the
// main window already stands there with that height; otherwise moves and resizes it and
// places the phrase window, printing why with the tag "move_winidow" when that fails.
void dock(QWidget &mainWindow, platform::Desktop &desktop, platform::WindowHandle phraseWindow,
          const platform::Rect &request);

} // namespace docking
