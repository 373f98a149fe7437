#pragma once
// Putting the contact shown in the notes table back into the customer workbook in memory,
// ready for the workbook's save.

#include "codes/records/xlsxCaoZuo.h"

#include <QString>
#include <QStringList>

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

// Writes `values` into sheet row `row`. When another program changed the file since this one
// read or last wrote it, the file is read again first and the contact's row found again by
// name (appended when it is gone); only the values the user changed from `shown.base` go
// into a found row, so what the other program saved survives, and each goes to the column
// that now carries its label. Throws KeHuGuanLi::SaveFailed, writing nothing, when the file
// cannot be read again or an edited value's label is gone or names several columns.
PlacedRecord placeRecord(KeHuGuanLi &book, int row, const ShownContact &shown,
                         const QStringList &values);
