#pragma once
// The look of the program's windows wherever the system would change it: input hints drawn
// lighter than text.

#include <QObject>

// Installed on the application: every input's placeholder text is drawn as a hint, lighter
// than real text. A style sheet's `color` gives placeholders the text's own colour, which
// reads as a value the user typed.
class PlaceholderHints : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
