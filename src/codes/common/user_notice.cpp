#include "codes/common/user_notice.h"

#include "codes/common/console.h"

#include <QLabel>
#include <QMessageBox>
#include <QTimer>

namespace {
constexpr int kRemarkMilliseconds = 4000;
constexpr int kRemarkMargin = 4;

// Across the window, as tall as its wrapped lines, over the middle.
void fit(QWidget *window, QLabel *label)
{
    const int width = window->width() - 2 * kRemarkMargin;
    label->setFixedSize(width, label->heightForWidth(width));
    label->move(kRemarkMargin, window->height() / 2 - label->height() / 2);
}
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
    fit(window, overlay);
    // A window given its style sheet only after this (the phrase window, whose opening writes
    // the send modes) makes the text bigger: fit again once the event loop has applied it.
    QTimer::singleShot(0, overlay, [window = window, overlay = overlay] {
        if (window)
            fit(window, overlay);
    });
    overlay->raise();
    overlay->show();
    hideTimer->start(kRemarkMilliseconds);
}
