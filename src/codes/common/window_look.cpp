#include "codes/common/window_look.h"

#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace {

// Half way from the text colour to the background.
QColor hintColour(const QPalette &palette)
{
    const QColor text = palette.color(QPalette::Text);
    const QColor base = palette.color(QPalette::Base);
    return QColor((text.red() + base.red()) / 2, (text.green() + base.green()) / 2,
                  (text.blue() + base.blue()) / 2);
}

bool showsPlaceholders(const QObject *object)
{
    return qobject_cast<const QLineEdit *>(object) || qobject_cast<const QTextEdit *>(object) ||
           qobject_cast<const QPlainTextEdit *>(object);
}

} // namespace

bool PlaceholderHints::eventFilter(QObject *watched, QEvent *event)
{
    // After each palette the style gives the widget: at Polish, at StyleChange, and at
    // PaletteChange, since a style sheet inherited later sets a palette of its own whose
    // placeholder colour is the text's.
    const QEvent::Type type = event->type();
    if ((type == QEvent::Polish || type == QEvent::StyleChange || type == QEvent::PaletteChange) &&
        showsPlaceholders(watched)) {
        auto *input = static_cast<QWidget *>(watched);
        QPalette palette = input->palette();
        const QColor hint = hintColour(palette);
        if (palette.color(QPalette::PlaceholderText) != hint) {
            palette.setColor(QPalette::PlaceholderText, hint);
            input->setPalette(palette);
        }
    }
    return QObject::eventFilter(watched, event);
}
