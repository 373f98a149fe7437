#include "codes/records/notes_table.h"

#include <QTableWidget>

namespace notes {

namespace {
const QColor kUnsavedTint(0xff, 0xf4, 0xce);
}

void markUnsaved(QTableWidget &table, const QStringList &stored)
{
    for (int row = 0; row < table.rowCount(); ++row) {
        QTableWidgetItem *item = table.item(row, 1);
        if (!item)
            continue; // never filled, so never typed into
        const bool edited = item->text() != stored.value(row);
        const QBrush tint = edited ? QBrush(kUnsavedTint) : QBrush();
        const QString tip =
            edited ? QStringLiteral("未保存的修改；客户表格中为：“%1”").arg(stored.value(row))
                   : QString();
        if (item->background() != tint)
            item->setBackground(tint);
        if (item->toolTip() != tip)
            item->setToolTip(tip);
    }
}

bool isMarkedUnsaved(const QTableWidget &table, int row)
{
    const QTableWidgetItem *item = table.item(row, 1);
    return item && item->background().color() == kUnsavedTint;
}

void commitOpenEditor(QTableWidget &table)
{
    // Moving the current cell away commits and closes an open editor.
    if (table.currentIndex().isValid())
        table.setCurrentIndex(QModelIndex());
}

} // namespace notes
