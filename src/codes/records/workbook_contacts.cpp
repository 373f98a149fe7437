#include "codes/records/workbook_contacts.h"

#include "codes/records/contact_sheet.h"
#include "codes/records/record_saver.h"
#include "status/status_qt.h"

QStringList WorkbookContacts::labels() const
{
    return book.getLabel();
}

QStringList WorkbookContacts::show(const QString &name)
{
    ContactSheet sheet(book.ws);
    if (const int found = sheet.findRow(name)) {
        rowSelection = found;
        return displayTexts(sheet.record(found));
    }
    sheet.appendContact(name);
    sheetUnsaved = true;
    row = book.getRow();
    rowSelection = row;
    return {name};
}

bool WorkbookContacts::shows(const QString &name) const
{
    // Row 1 holds the labels: a name shown from there (an empty workbook's first) is looked
    // up again below it.
    return rowSelection >= 2 && ContactSheet(book.ws).holdsName(rowSelection, name);
}

QString WorkbookContacts::shownName() const
{
    return rowSelection != 0 ? ContactSheet(book.ws).nameAt(rowSelection) : QString();
}

QStringList WorkbookContacts::shownValues() const
{
    return displayTexts(ContactSheet(book.ws).record(rowSelection));
}

StoreSave WorkbookContacts::save(const ShownContact &shown, const QStringList &values,
                                 const std::vector<Draft> &others)
{
    StoreSave saved;
    if (rowSelection == 0) {
        if (const cn::Result<bool> read = readAgainIfChanged(book); !read) {
            saved.status = read.status();
            return saved;
        }
    } else {
        const cn::Result<PlacedRecord> placed = placeRecord(book, rowSelection, shown, values);
        if (!placed) {
            saved.status = placed.status();
            return saved;
        }
        rowSelection = placed->row;
        saved.merged = placed->merged;
        saved.mergedBase = placed->base;
    }
    for (const Draft &draft : others) {
        if (const cn::Result<int> placed = placeDraft(book, draft.contact, draft.values))
            saved.placedDrafts << draft.contact.name;
        else
            saved.refusedDrafts << QStringLiteral("%1：%2").arg(draft.contact.name,
                                                                cn::messageOf(placed.status()));
    }
    row = book.getRow();
    sheetUnsaved = true; // until the file holds what was placed
    saved.status = book.save();
    if (!saved.status)
        return saved;
    sheetUnsaved = false;
    return saved;
}
