#pragma once
// The customer sheet seen as contacts: row 1 holds the labels, every row below is one
// contact keyed by the text in column A.

#include "xlsx/worksheet.h"

#include <QString>
#include <QStringList>
#include <vector>

using ContactRecord = std::vector<xlsx::CellValue>;

class ContactSheet {
public:
    explicit ContactSheet(xlsx::Worksheet &sheet) : sheet(sheet) {}

    // The first row from 2 down whose column A holds the text `name`; when none does, the
    // first whose text has the same contactNameKey (the same name spelled with other
    // spaces, widths or dots); 0 when neither exists. A cell that is not text (a number,
    // say) never matches a name.
    int findRow(const QString &name) const;
    // True when column A of `row` holds `name`, exactly or by its key, as findRow() matches.
    bool holdsName(int row, const QString &name) const;
    // The text in column A of `row`; empty when it holds no text.
    QString nameAt(int row) const;
    // Appends a row holding only `name` in column A; returns its row number.
    int appendContact(const QString &name);
    // The cells of one row, columns 1..max column.
    ContactRecord record(int row) const;
    // Writes `value` as text into one cell; columns from 1, after Z come AA, AB, ...
    void writeValue(int row, int column, const QString &value);

private:
    xlsx::Worksheet &sheet;
};

// The text the notes table shows for each cell of a record.
QStringList displayTexts(const ContactRecord &record);
