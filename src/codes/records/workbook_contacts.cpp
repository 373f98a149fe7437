#include "codes/records/workbook_contacts.h"

#include "codes/records/contact_sheet.h"
#include "codes/records/record_saver.h"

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
    try {
        if (rowSelection == 0) {
            readAgainIfChanged(book);
        } else {
            const PlacedRecord placed = placeRecord(book, rowSelection, shown, values);
            rowSelection = placed.row;
            saved.merged = placed.merged;
            saved.mergedBase = placed.base;
        }
        for (const Draft &draft : others) {
            try {
                placeDraft(book, draft.contact, draft.values);
                saved.placedDrafts << draft.contact.name;
            } catch (const KeHuGuanLi::SaveFailed &refused) {
                saved.refusedDrafts << QStringLiteral("%1：%2").arg(
                    draft.contact.name, QString::fromStdString(refused.what()));
            }
        }
        row = book.getRow();
        sheetUnsaved = true; // until the file holds what was placed
        book.save();
    } catch (const std::exception &failure) {
        saved.status = cn::Status::failure(failure.what());
        return saved;
    }
    sheetUnsaved = false;
    return saved;
}
