#pragma once
// Telling the user something in the program's own window. Every notice is printed as well.

#include <QPointer>
#include <QString>

class QLabel;
class QTimer;
class QWidget;

class UserNotice {
public:
    explicit UserNotice(QWidget *window);

    // Something the user must know (a failed save, a moved file): a message box over the
    // window that does not block the program.
    void alert(const QString &title, const QString &text);
    // A short remark over the middle of the window that goes away by itself.
    void remark(const QString &text);

private:
    QPointer<QWidget> window;
    QPointer<QLabel> overlay;
    QPointer<QTimer> hideTimer;
};
