#include "record_saver.h"

#include "contact_sheet.h"

namespace {
PlacedRecord mergeIntoReloaded(KeHuGuanLi &book, const ShownContact &shown,
                               const QStringList &values)
{
    book.reload();
    ContactSheet sheet(book.ws);
    PlacedRecord placed{sheet.findRow(shown.name), true, {}};
    if (placed.row == 0) {
        placed.row = sheet.appendContact(shown.name);
        sheet.writeValues(placed.row, values);
    } else {
        placed.base = displayTexts(sheet.record(placed.row));
        sheet.writeChangedValues(placed.row, values, shown.base);
    }
    return placed;
}
} // namespace

PlacedRecord placeRecord(KeHuGuanLi &book, int row, const ShownContact &shown,
                         const QStringList &values)
{
    if (book.changedOnDisk())
        return mergeIntoReloaded(book, shown, values);
    ContactSheet(book.ws).writeValues(row, values);
    return {row, false, {}};
}
