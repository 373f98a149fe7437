#include "codes/common/dialog_parts.h"

#include <QAction>
#include <QLabel>
#include <QWidget>

QLabel *wrappedLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

void addContextMenuEntry(QWidget *window, const QString &title, std::function<void()> open)
{
    auto *entry = new QAction(title, window);
    QObject::connect(entry, &QAction::triggered, window, std::move(open));
    window->addAction(entry);
    window->setContextMenuPolicy(Qt::ActionsContextMenu);
}
