#pragma once
// KeHuGuanLi: the customer workbook. Opens (or starts) the .xlsx at `filename`, exposes its
// active sheet `ws`, the label row and the sheet's extent, and writes the whole workbook
// back atomically on save().

#include "status/status.h"
#include "xlsx/worksheet.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

namespace xlsx {
class Workbook;
}

class KeHuGuanLi {
public:
    explicit KeHuGuanLi(const QString &filename);
    ~KeHuGuanLi();
    KeHuGuanLi(const KeHuGuanLi &) = delete;
    KeHuGuanLi &operator=(const KeHuGuanLi &) = delete;

    // Writes the whole workbook to `filename` (temporary file, then rename). A failure's
    // message says, in the user's words, what failed and why; the file on disk is then as it
    // was. A full disk keeps the file module's code.
    cn::Status save();
    // Row 1's values, columns 1..max column; empty cells give empty labels.
    QStringList getLabel() const;
    int getRow() const;
    int getColumn() const;

    // Set when the file at start could not be loaded and was moved aside (or could not be):
    // a sentence for the user that says where the old file now is. Empty otherwise.
    QString openNotice() const;

    // True when another program changed the file since this one read or last wrote it.
    bool changedOnDisk() const;
    // Loads the file again (after changedOnDisk()); `ws` stays the same object and then
    // holds the reloaded sheet. Fails, changing nothing, when the file cannot be read.
    cn::Status reload();

    const QString filename;

private:
    // What the file on disk was when this program last read or wrote it.
    struct DiskState {
        bool exists = false;
        qint64 size = 0;
        QDateTime modified;
        QByteArray hash;
    };
    std::unique_ptr<xlsx::Workbook> openOrStart();
    void remember(const QByteArray &bytes);

    DiskState disk_;
    QString notice_;
    QString saveRefusal_; // set when saving would overwrite a file that could not be read

    std::unique_ptr<xlsx::Workbook> wb;

public:
    // The active sheet.
    xlsx::Worksheet &ws;
};
