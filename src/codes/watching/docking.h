#pragma once
// Docking: the main window's frame against the chat window's right edge, its client area
// 30 pixels less tall than the request, and an open phrase window against its right side.
// Every pixel constant is a size at 100% display scaling and grows with the chat window's
// scale. Where the sidebar would leave the chat window's monitor, it goes against the chat
// window's left edge, or, where that does not fit either, inside the monitor's right edge;
// the phrase window then opens to the sidebar's left.

#include "platform/desktop.h"

#include <QPoint>
#include <optional>

class QWidget;

namespace docking {

// The sidebar's title bar: its client area is this much shorter than the chat window, so
// its whole frame stands about as tall as the chat window it sits beside.
constexpr int kClientHeightLess = 30;
// The phrase window starts this far inside the sidebar's right edge, under its border,
// so the two read as one strip with no gap between them.
constexpr int kPhraseOverlap = 5;
// The phrase window's left and right borders together, for its outer width while the
// window system cannot yet report its frame.
constexpr int kPhraseFrameWidth = 20;
// The phrase window's title bar and borders: with them its frame is as tall as the
// sidebar's client area plus this, so the two windows end at about the same height.
constexpr int kPhraseFrameHeight = 38;

// `pixels` at 100% display scaling, drawn at `dpi`; exact at 96.
int scaled(int pixels, int dpi);
platform::Rect scaled(const platform::Rect &rect, int dpi);

// The side of the sidebar where the phrase window stands.
enum class Side { Right, Left };

// What docking knows of the chat window's screen: its scale and its monitor's work area
// (none known: the sidebar goes to the chat window's right edge whatever the screen).
struct ChatScreen {
    int dpi = platform::kDefaultDpi;
    std::optional<platform::Rect> workArea;
};

struct Placement {
    QPoint frame;     // the main window frame's top-left corner
    int clientHeight; // the main window's client height
    Side phraseSide;
};

// Where the sidebar goes for `request`, its frame being `frameWidth` wide and its title bar
// and borders `frameExtraHeight` taller than its client area.
Placement placeFor(const platform::Rect &request, int frameWidth, int frameExtraHeight,
                   const ChatScreen &screen);

// Serves one docking request (the chat window's adjusted rectangle). Does nothing while the
// main window already stands there with that height; otherwise moves and resizes it and
// places the phrase window (nullptr: none is open), printing why with the tag
// "move_winidow" when that fails. Returns the side the phrase window belongs on.
Side dock(QWidget &mainWindow, platform::Desktop &desktop, const QWidget *phraseWindow,
          const platform::Rect &request, const ChatScreen &screen = {});

// Places the phrase window on `side` of the main window, topmost: on the right overlapping
// its frame by 5, on the left against it; on the left also where the monitor has no room
// for it on the right.
cn::Status placePhraseWindow(const QWidget &mainWindow, platform::Desktop &desktop,
                             const QWidget &phraseWindow, Side side, const ChatScreen &screen);

} // namespace docking
