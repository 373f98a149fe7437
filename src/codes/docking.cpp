#include "docking.h"

#include "console.h"

#include <QWidget>

namespace docking {

namespace {

platform::Status placePhraseWindow(const QWidget &mainWindow, platform::Desktop &desktop,
                                   platform::WindowHandle phraseWindow)
{
    if (phraseWindow == platform::kNoWindow)
        return platform::Status::failure("no phrase window is open");
    const QWidget *phrase = QWidget::find(WId(phraseWindow));
    if (!phrase)
        return platform::Status::failure("the phrase window is gone");
    const platform::Rect outer{mainWindow.x() + mainWindow.width() - kPhraseOverlap, mainWindow.y(),
                               phrase->width() + kPhraseFrameWidth,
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
