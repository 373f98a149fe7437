#include "codes/common/status_line.h"

#include "codes/common/console.h"

#include <QBoxLayout>
#include <QLabel>

StatusLine::StatusLine(QBoxLayout *layout, const QString &objectName)
{
    label_ = new QLabel(layout->parentWidget());
    label_->setObjectName(objectName);
    label_->setWordWrap(true);
    label_->setMargin(4);
    // Readable in any style: the parent's sheet may set the colours of every QWidget.
    label_->setStyleSheet(QStringLiteral("QLabel { color: #8a1c1c; background: #fdecea; }"));
    label_->hide();
    layout->insertWidget(0, label_);
}

void StatusLine::show(const QString &text)
{
    if (!label_)
        return;
    if (text.isEmpty()) {
        if (!label_->isHidden()) {
            label_->hide();
            label_->clear();
        }
        return;
    }
    if (text != label_->text() || label_->isHidden())
        printLine(text);
    label_->setText(text);
    label_->show();
}

QString StatusLine::text() const
{
    return label_ && !label_->isHidden() ? label_->text() : QString();
}
