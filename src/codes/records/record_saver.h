#pragma once
// Putting the contact shown in the notes table back into the customer workbook in memory,
// ready for the workbook's save.

#include "codes/records/xlsxCaoZuo.h"

#include <QString>
#include <QStringList>
#include <vector>

// The contact the notes table shows: the name its row is found by, the label row the table
// was filled with, and its values as the file held them when it was last read or written
// (table row i is sheet column i + 1 under that label row).
struct ShownContact {
    QString name;
    QStringList labels;
    QStringList base;
};

struct PlacedRecord {
    int row = 0;         // the sheet row that now holds the contact
    bool merged = false; // the file had changed and was read again
    QStringList base;    // when merged: the row's values in the file as read again
};

// The table rows whose value differs from `base`, the values as stored; a value missing
// there counts as empty.
std::vector<int> editedRows(const QStringList &values, const QStringList &base);

// The sheet column (from 1) for table row `row` of a table filled under `shownLabels`, in a
// sheet whose label row is now `labels`: its own while the label rows agree, else the one
// column whose label is the row's; 0 when no column, or several, carry that label.
int columnForLabel(const QStringList &shownLabels, const QStringList &labels, int row);

// Loads the file again when another program changed it since this one read or last wrote
// it; true when it did. Fails when the file cannot be read.
cn::Result<bool> readAgainIfChanged(KeHuGuanLi &book);

// Writes the values the user changed from `shown.base` into sheet row `row`; the cells
// the user left alone keep their kind (numbers, dates, truth values, empty). When another program
// changed the file since this one read or last wrote it, the file is read again first and the
// contact's row found again by name (appended when it is gone), so what the other program saved
// survives, and each changed value goes to the column that now carries its label. Fails,
// writing nothing, when the file cannot be read again or an edited value's label is gone or
// names several columns; the failure's message says so in the user's words.
cn::Result<PlacedRecord> placeRecord(KeHuGuanLi &book, int row, const ShownContact &shown,
                                     const QStringList &values);

// Writes the changes of a contact not shown now (a draft) into its row, found by name
// (appended when gone), each into the column that now carries its label; returns the row.
// Call readAgainIfChanged() first. Fails, writing nothing, like placeRecord().
cn::Result<int> placeDraft(KeHuGuanLi &book, const ShownContact &shown, const QStringList &values);
