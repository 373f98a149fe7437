#include "codes/common/user_notice.h"

#include "codes/common/console.h"

#include <QLabel>
#include <QMessageBox>
#include <QTimer>

namespace {
constexpr int kRemarkMilliseconds = 4000;
constexpr int kRemarkMargin = 4;
} // namespace

UserNotice::UserNotice(QWidget *window) : window(window) {}

void UserNotice::alert(const QString &title, const QString &text)
{
    printLine(text);
    if (!window)
        return;
    auto *box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void UserNotice::remark(const QString &text)
{
    printLine(text);
    if (!window)
        return;
    if (!overlay) {
        overlay = new QLabel(window);
        overlay->setObjectName(QStringLiteral("noteOverlay"));
        overlay->setWordWrap(true);
        overlay->setAlignment(Qt::AlignCenter);
        overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
        hideTimer = new QTimer(overlay);
        hideTimer->setSingleShot(true);
        QObject::connect(hideTimer, &QTimer::timeout, overlay, &QLabel::hide);
    }
    overlay->setText(text);
    const int width = window->width() - 2 * kRemarkMargin;
    overlay->setFixedWidth(width);
    // As tall as its lines need at that width (adjustSize() would guess a width of its own
    // for wrapped text and cut the last lines off).
    overlay->ensurePolished();
    overlay->setFixedHeight(overlay->heightForWidth(width));
    overlay->move(kRemarkMargin, window->height() / 2 - overlay->height() / 2);
    overlay->raise();
    overlay->show();
    hideTimer->start(kRemarkMilliseconds);
}
