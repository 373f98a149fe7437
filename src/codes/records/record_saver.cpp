#include "codes/records/record_saver.h"

#include "codes/records/contact_sheet.h"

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

// The table rows whose values differ from `before`; a value missing there counts as empty.
std::vector<int> changedRows(const QStringList &values, const QStringList &before)
{
    std::vector<int> rows;
    for (int i = 0; i < values.size(); ++i)
        if (values[i] != before.value(i))
            rows.push_back(i);
    return rows;
}

// The sheet column for the value of each table row in `rows`: its own while the label row is
// the one the table was filled with, else the one column whose label is the table row's.
// Throws SaveFailed naming the labels that no column, or several, carry now.
std::vector<int> columnsByLabel(const QStringList &shownLabels, const QStringList &labels,
                                const std::vector<int> &rows)
{
    const bool same = sameLabels(shownLabels, labels);
    std::vector<int> columns;
    QStringList lost;
    for (const int i : rows) {
        const QString label = shownLabels.value(i);
        const bool unique = shownLabels.count(label) == 1 && labels.count(label) == 1;
        columns.push_back(same ? i + 1 : unique ? int(labels.indexOf(label)) + 1 : 0);
        if (columns.back() == 0)
            lost << QStringLiteral("“%1”").arg(label);
    }
    if (!lost.isEmpty())
        throw KeHuGuanLi::SaveFailed(
            QStringLiteral("客户表格的标签行已被其他程序改动，无法确定 %1 现在是哪一列，"
                           "所以没有保存。请记下修改，重新启动程序后再保存。")
                .arg(lost.join(QStringLiteral("、")))
                .toStdString());
    return columns;
}

// The contact's row found again by name in the sheet as it is now (appended when it is gone),
// and the values written under their labels: all of them into an appended row, only the
// user's changes into a found one.
PlacedRecord mergeIntoSheet(KeHuGuanLi &book, const ShownContact &shown, const QStringList &values)
{
    ContactSheet sheet(book.ws);
    PlacedRecord placed{sheet.findRow(shown.name), true, {}};
    const std::vector<int> rows = changedRows(values, placed.row ? shown.base : QStringList());
    const std::vector<int> columns = columnsByLabel(shown.labels, book.getLabel(), rows);
    if (placed.row == 0)
        placed.row = sheet.appendContact(shown.name);
    else
        placed.base = displayTexts(sheet.record(placed.row));
    for (std::size_t k = 0; k < rows.size(); ++k)
        sheet.writeValue(placed.row, columns[k], values[rows[k]]);
    return placed;
}

} // namespace

PlacedRecord placeRecord(KeHuGuanLi &book, int row, const ShownContact &shown,
                         const QStringList &values)
{
    const bool changed = book.changedOnDisk();
    if (changed)
        book.reload();
    // Labels unlike the shown ones without a change on disk: an earlier reload's save was
    // refused, and `row` belongs to the sheet as it was before.
    if (changed || !sameLabels(book.getLabel(), shown.labels))
        return mergeIntoSheet(book, shown, values);
    ContactSheet(book.ws).writeValues(row, values);
    return {row, false, {}};
}
