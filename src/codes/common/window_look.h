#pragma once
// The look of the program's windows wherever the system would change it: input hints drawn
// lighter than text, and a title bar with no minimize or maximize button.

#include <QObject>

class QWidget;

// Installed on the application: every input's placeholder text is drawn as a hint, lighter
// than real text. A style sheet's `color` gives placeholders the text's own colour, which
// reads as a value the user typed.
class PlaceholderHints : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Asks the window manager for a title bar with a close button only, as on Windows. Qt's
// window flags say so in the Motif hints; openbox lets no Motif hint take a button away and
// hears it only from the window type, so on X11 the window is typed a toolbar (title bar and
// close button, no minimize or maximize). Call before the window is first shown.
void askForCloseButtonOnly(QWidget &window);
