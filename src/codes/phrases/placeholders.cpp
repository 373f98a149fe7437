#include "codes/phrases/placeholders.h"

#include <QTableWidget>

QString fillPlaceholders(QString text, const QTableWidget &notes)
{
    for (int row = 0; row < notes.rowCount(); ++row) {
        const QTableWidgetItem *label = notes.item(row, 0);
        if (!label)
            continue;
        const QTableWidgetItem *value = notes.item(row, 1);
        text.replace(QLatin1Char('[') + label->text() + QLatin1Char(']'),
                     value ? value->text() : QString());
    }
    return text;
}

bool holdsPlaceholder(const QString &text, const QTableWidget &notes)
{
    for (int row = 0; row < notes.rowCount(); ++row) {
        const QTableWidgetItem *label = notes.item(row, 0);
        if (label && text.contains(QLatin1Char('[') + label->text() + QLatin1Char(']')))
            return true;
    }
    return false;
}
