#include "codes/watching/docking.h"

#include "codes/common/console.h"

#include <QWidget>

namespace docking {

namespace {

// The phrase window keeps its width: its client width plus its frame as the window system
// reports it. A fixed frame allowance would widen the window on every move wherever the real
// frame is narrower (openbox's is 2 pixels), so it serves only when no frame can be read.
int phraseOuterWidth(const QWidget &phrase, platform::Desktop &desktop,
                     platform::WindowHandle phraseWindow)
{
    const std::optional<platform::Rect> outer = desktop.windowRect(phraseWindow);
    if (outer && outer->width > phrase.width())
        return outer->width;
    return phrase.width() + kPhraseFrameWidth;
}

platform::Status placePhraseWindow(const QWidget &mainWindow, platform::Desktop &desktop,
                                   platform::WindowHandle phraseWindow)
{
    if (phraseWindow == platform::kNoWindow)
        return platform::Status::failure("no phrase window is open");
    const QWidget *phrase = QWidget::find(WId(phraseWindow));
    if (!phrase)
        return platform::Status::failure("the phrase window is gone");
    const platform::Rect outer{mainWindow.x() + mainWindow.width() - kPhraseOverlap, mainWindow.y(),
                               phraseOuterWidth(*phrase, desktop, phraseWindow),
                               mainWindow.height() + kPhraseFrameHeight};
    return desktop.placeTopmost(phraseWindow, outer);
}

} // namespace

void dock(QWidget &mainWindow, platform::Desktop &desktop, platform::WindowHandle phraseWindow,
          const platform::Rect &request)
{
    const int x = request.x + request.width;
    const int height = request.height - kClientHeightLess;
    if (mainWindow.x() == x && mainWindow.y() == request.y && mainWindow.height() == height)
        return;
    mainWindow.move(x, request.y);
    mainWindow.resize(mainWindow.width(), height);
    const platform::Status placed = placePhraseWindow(mainWindow, desktop, phraseWindow);
    if (!placed)
        printLine(QString::fromStdString(placed.error) + QStringLiteral(" move_winidow"));
}

} // namespace docking
