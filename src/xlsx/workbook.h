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

// What reading a package may take; beyond it the file is refused as damaged or hostile.
struct ReadLimits {
    InflateLimits inflate;
    std::size_t maxItems = kMaxSheetItems; // rows and cells of the sheet; shared texts
};

class Workbook {
public:
    // Reads a package; throws PackageError or XmlError (both std::runtime_error) saying what
    // is wrong with it.
    static std::unique_ptr<Workbook> open(std::string bytes, const ReadLimits &limits = {});
    // A new workbook with one empty sheet, "Sheet1".
    static std::unique_ptr<Workbook> create();

    Sheet &activeSheet() { return sheet_; }
    const Sheet &activeSheet() const { return sheet_; }

    // The package as it is now: the bytes read when nothing changed.
    std::string save() const;

private:
    Workbook() = default;
    void load(std::size_t maxItems);
    void dropCalculationEntries(PackageChanges &changes, std::deque<std::string> &storage) const;

    std::unique_ptr<ZipReader> package_;
    std::string workbookPart_, sheetPart_, sheetRelId_, calcChainPart_;
    int sheetId_ = 0;
    Sheet sheet_;
};

} // namespace xlsx
