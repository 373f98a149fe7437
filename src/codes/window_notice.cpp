#include "window_notice.h"

#include "console.h"

#include <QLabel>
#include <QTimer>

WindowNotice::WindowNotice(QWidget *window, int shownMs)
    : QObject(window), window_(window), label_(new QLabel(window)), timer_(new QTimer(this))
{
    label_->setObjectName(QStringLiteral("notice"));
    label_->setWordWrap(true);
    label_->setMargin(4);
    label_->setStyleSheet(
        QStringLiteral("background: #fff4c2; color: #5a3d00; border: 1px solid #e0b000;"));
    label_->hide();
    timer_->setSingleShot(true);
    timer_->setInterval(shownMs);
    connect(timer_, &QTimer::timeout, label_, &QLabel::hide);
}

void WindowNotice::show(const QString &text)
{
    printLine(text);
    label_->setText(text);
    const int width = window_->width();
    label_->setFixedWidth(width);
    const int height = label_->heightForWidth(width);
    label_->setGeometry(0, window_->height() - height, width, height);
    label_->raise();
    label_->show();
    timer_->start();
}
