#pragma once
// A line of text at the top of a window that stays while its cause lasts, unlike the remarks
// of UserNotice, which go away by themselves. Hidden while it has nothing to say.

#include <QPointer>
#include <QString>

class QBoxLayout;
class QLabel;

class StatusLine {
public:
    // Puts the (hidden) line first in `layout`, named `objectName` for the style sheet.
    StatusLine(QBoxLayout *layout, const QString &objectName);

    // Shows `text`, printing it when it is new; an empty text hides the line.
    void show(const QString &text);
    // The text shown, empty while hidden.
    QString text() const;

private:
    QPointer<QLabel> label_;
};
