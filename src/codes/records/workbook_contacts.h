#pragma once
// The customer workbook as the record view's contact store: a contact is a sheet row found
// by its name in column A, and a save writes the edited cells and the whole file.

#include "codes/records/contact_store.h"
#include "codes/records/xlsxCaoZuo.h"

class WorkbookContacts : public ContactStore {
public:
    // `rowSelection` and `row` are the record view's shown row and the sheet's last row; this
    // store keeps them up to date.
    WorkbookContacts(KeHuGuanLi &book, int &rowSelection, int &row)
        : book(book), rowSelection(rowSelection), row(row)
    {
    }

    QStringList labels() const override;
    int columns() const override { return book.getColumn(); }
    QStringList show(const QString &name) override;
    bool hasShown() const override { return rowSelection != 0; }
    bool shows(const QString &name) const override;
    QString shownName() const override;
    QStringList shownValues() const override;
    bool holdsUnsaved() const override { return sheetUnsaved; }
    StoreSave save(const ShownContact &shown, const QStringList &values,
                   const std::vector<Draft> &others) override;

private:
    KeHuGuanLi &book;
    int &rowSelection;
    int &row;
    bool sheetUnsaved = false; // the workbook in memory holds rows or values the file lacks
};
