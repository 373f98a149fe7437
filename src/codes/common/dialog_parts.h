#pragma once
// Small pieces the program's settings dialogs share.

#include <QString>
#include <functional>

class QLabel;
class QWidget;

// A label whose text wraps at the dialog's width.
QLabel *wrappedLabel(const QString &text, QWidget *parent);

// Adds an entry `title` to the window's context menu (a right click) that runs `open`.
void addContextMenuEntry(QWidget *window, const QString &title, std::function<void()> open);
