#pragma once
// A workbook package in memory: its active sheet for reading and editing, and everything else
// kept as it was read, to be written back unchanged.

#include "xlsx/sheet.h"
#include "xlsx/zip_package.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace xlsx {

class Workbook {
public:
    // Reads a package; throws PackageError or XmlError (both std::runtime_error) saying what
    // is wrong with it.
    static std::unique_ptr<Workbook> open(std::string bytes);
    // A new workbook with one empty sheet, "Sheet1".
    static std::unique_ptr<Workbook> create();

    Sheet &activeSheet() { return sheet_; }
    const Sheet &activeSheet() const { return sheet_; }

    // The package as it is now: the bytes read when nothing changed.
    std::string save() const;

private:
    Workbook() = default;
    void load();
    void dropCalculationEntries(PackageChanges &changes, std::deque<std::string> &storage) const;

    std::unique_ptr<ZipReader> package_;
    std::string workbookPart_, sheetPart_, sheetRelId_, calcChainPart_;
    int sheetId_ = 0;
    Sheet sheet_;
};

} // namespace xlsx
