#pragma once
// A short message shown for a few seconds across the bottom of a window, for things the
// user must know right away (a file that could not be written, a phrase that was not sent).
// It is a plain child label, so it needs no focus and never blocks the window.

#include <QObject>
#include <QString>

class QLabel;
class QTimer;
class QWidget;

class WindowNotice : public QObject {
    Q_OBJECT
public:
    explicit WindowNotice(QWidget *window, int shownMs = 5000);

    // Shows `text` (replacing any message still shown) and prints it as a diagnostic line.
    void show(const QString &text);

private:
    QWidget *window_;
    QLabel *label_;
    QTimer *timer_;
};
