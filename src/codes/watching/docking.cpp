#include "codes/watching/docking.h"

#include "codes/common/console.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

namespace docking {

int scaled(int pixels, int dpi)
{
    if (dpi == platform::kDefaultDpi)
        return pixels;
    return int(std::lround(double(pixels) * dpi / platform::kDefaultDpi));
}

platform::Rect scaled(const platform::Rect &rect, int dpi)
{
    return {scaled(rect.x, dpi), scaled(rect.y, dpi), scaled(rect.width, dpi),
            scaled(rect.height, dpi)};
}

Placement placeFor(const platform::Rect &request, int frameWidth, int frameExtraHeight,
                   const ChatScreen &screen)
{
    Placement place{{request.x + request.width, request.y},
                    request.height - scaled(kClientHeightLess, screen.dpi),
                    Side::Right};
    if (!screen.workArea)
        return place;
    const platform::Rect &work = *screen.workArea;
    const int workRight = work.x + work.width;
    if (place.frame.x() + frameWidth > workRight) {
        place.phraseSide = Side::Left;
        const int besideLeftEdge = request.x - frameWidth;
        place.frame.setX(besideLeftEdge >= work.x ? besideLeftEdge : workRight - frameWidth);
    }
    // A chat window reaching above or below the work area (maximized ones do) keeps the
    // sidebar inside it.
    const int workBottom = work.y + work.height;
    if (place.frame.y() < work.y)
        place.frame.setY(work.y);
    if (place.frame.y() + place.clientHeight + frameExtraHeight > workBottom)
        place.clientHeight = workBottom - place.frame.y() - frameExtraHeight;
    return place;
}

namespace {

// The phrase window keeps its width: its client width plus its frame as the window system
// reports it. A fixed frame allowance would widen the window on every move wherever the real
// frame is narrower (openbox's is 2 pixels), so it serves only when no frame can be read.
int phraseOuterWidth(const QWidget &phrase, platform::Desktop &desktop, int dpi)
{
    const std::optional<platform::Rect> outer =
        desktop.windowRect(platform::WindowHandle(phrase.winId()));
    if (outer && outer->width > phrase.width())
        return outer->width;
    return phrase.width() + scaled(kPhraseFrameWidth, dpi);
}

} // namespace

cn::Status placePhraseWindow(const QWidget &mainWindow, platform::Desktop &desktop,
                             const QWidget &phraseWindow, Side side, const ChatScreen &screen)
{
    const int dpi = screen.dpi;
    const int overlap = scaled(kPhraseOverlap, dpi);
    const int width = phraseOuterWidth(phraseWindow, desktop, dpi);
    int x = mainWindow.x() + mainWindow.width() - overlap;
    if (side == Side::Left ||
        (screen.workArea && x + width > screen.workArea->x + screen.workArea->width))
        x = mainWindow.x() - width; // against the frame: an overlap would cover the labels
    const platform::Rect outer{x, mainWindow.y(), width,
                               mainWindow.height() + scaled(kPhraseFrameHeight, dpi)};
    return desktop.placeTopmost(platform::WindowHandle(phraseWindow.winId()), outer);
}

Side dock(QWidget &mainWindow, platform::Desktop &desktop, const QWidget *phraseWindow,
          const platform::Rect &request, const ChatScreen &screen)
{
    const QRect frame = mainWindow.frameGeometry();
    const Placement place =
        placeFor(request, frame.width(), frame.height() - mainWindow.height(), screen);
    if (mainWindow.pos() == place.frame && mainWindow.height() == place.clientHeight)
        return place.phraseSide;
    mainWindow.move(place.frame);
    mainWindow.resize(mainWindow.width(), place.clientHeight);
    const cn::Status placed = phraseWindow ? placePhraseWindow(mainWindow, desktop, *phraseWindow,
                                                               place.phraseSide, screen)
                                           : cn::Status::failure("no phrase window is open");
    if (!placed)
        printLine(QString::fromStdString(placed.error) + QStringLiteral(" move_winidow"));
    return place.phraseSide;
}

} // namespace docking
