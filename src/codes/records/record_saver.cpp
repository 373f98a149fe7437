#include "codes/records/record_saver.h"

#include "codes/records/contact_sheet.h"
#include "status/status_qt.h"

#include <vector>

namespace {

// Empty labels at the end only say that some row reaches further right than the labels.
QStringList withoutTrailingBlanks(QStringList labels)
{
    while (!labels.isEmpty() && labels.last().isEmpty())
        labels.removeLast();
    return labels;
}

bool sameLabels(const QStringList &a, const QStringList &b)
{
    return withoutTrailingBlanks(a) == withoutTrailingBlanks(b);
}

// The sheet column for the value of each table row in `rows` (see columnForLabel()), or a
// refusal naming the labels that no column, or several, carry now.
cn::Result<std::vector<int>> columnsByLabel(const QStringList &shownLabels,
                                            const QStringList &labels, const std::vector<int> &rows)
{
    std::vector<int> columns;
    QStringList lost;
    for (const int i : rows) {
        columns.push_back(columnForLabel(shownLabels, labels, i));
        if (columns.back() == 0)
            lost << QStringLiteral("“%1”").arg(shownLabels.value(i));
    }
    if (lost.isEmpty())
        return columns;
    const QString refusal =
        QStringLiteral("客户表格的标签行已被其他程序改动，无法确定 %1 现在是哪一列，"
                       "所以没有保存。请记下修改，重新启动程序后再保存。")
            .arg(lost.join(QStringLiteral("、")));
    return cn::failure(refusal).told(refusal.toStdString());
}

// The contact's row found again by name in the sheet as it is now (appended when it is gone),
// and the values written under their labels: all of them into an appended row, only the
// user's changes into a found one.
cn::Result<PlacedRecord> mergeIntoSheet(KeHuGuanLi &book, const ShownContact &shown,
                                        const QStringList &values)
{
    ContactSheet sheet(book.ws);
    PlacedRecord placed{sheet.findRow(shown.name), true, {}};
    const std::vector<int> rows = editedRows(values, placed.row ? shown.base : QStringList());
    const cn::Result<std::vector<int>> columns =
        columnsByLabel(shown.labels, book.getLabel(), rows);
    if (!columns)
        return columns.status();
    if (placed.row == 0)
        placed.row = sheet.appendContact(shown.name);
    else
        placed.base = displayTexts(sheet.record(placed.row));
    for (std::size_t k = 0; k < rows.size(); ++k)
        sheet.writeValue(placed.row, (*columns)[k], values[rows[k]]);
    return placed;
}

} // namespace

int columnForLabel(const QStringList &shownLabels, const QStringList &labels, int row)
{
    if (sameLabels(shownLabels, labels))
        return row + 1;
    const QString label = shownLabels.value(row);
    const bool unique = shownLabels.count(label) == 1 && labels.count(label) == 1;
    return unique ? int(labels.indexOf(label)) + 1 : 0;
}

std::vector<int> editedRows(const QStringList &values, const QStringList &base)
{
    std::vector<int> rows;
    for (int i = 0; i < values.size(); ++i)
        if (values[i] != base.value(i))
            rows.push_back(i);
    return rows;
}

cn::Result<bool> readAgainIfChanged(KeHuGuanLi &book)
{
    if (!book.changedOnDisk())
        return false;
    if (const cn::Status reloaded = book.reload(); !reloaded)
        return reloaded;
    return true;
}

cn::Result<PlacedRecord> placeRecord(KeHuGuanLi &book, int row, const ShownContact &shown,
                                     const QStringList &values)
{
    const cn::Result<bool> changed = readAgainIfChanged(book);
    if (!changed)
        return changed.status();
    // Labels unlike the shown ones without a change on disk: an earlier reload's save was
    // refused, and `row` belongs to the sheet as it was before.
    if (*changed || !sameLabels(book.getLabel(), shown.labels))
        return mergeIntoSheet(book, shown, values);
    ContactSheet sheet(book.ws);
    for (const int i : editedRows(values, shown.base))
        sheet.writeValue(row, i + 1, values[i]);
    return PlacedRecord{row, false, {}};
}

cn::Result<int> placeDraft(KeHuGuanLi &book, const ShownContact &shown, const QStringList &values)
{
    const cn::Result<PlacedRecord> placed = mergeIntoSheet(book, shown, values);
    if (!placed)
        return placed.status();
    return placed->row;
}
