#pragma once
// A workbook package in memory: its active sheet for reading and editing, and everything else
// kept as it was read, to be written back unchanged.

#include "xlsx/limits.h"
#include "xlsx/worksheet.h"

#include <deque>
#include <memory>
#include <string>

namespace xlsx {

class Sheet;
class ZipReader;
struct PackageChanges;

class Workbook {
public:
    // Reads a package; throws PackageError or XmlError (both std::runtime_error) saying what
    // is wrong with it.
    static std::unique_ptr<Workbook> open(std::string bytes, const ReadLimits &limits = {});
    // A new workbook with one empty sheet, "Sheet1".
    static std::unique_ptr<Workbook> create();
    ~Workbook();
    // Moving keeps every Worksheet& of the target valid: it shows the moved-in sheet.
    Workbook &operator=(Workbook &&other) noexcept;

    Worksheet &activeSheet() { return view_; }
    const Worksheet &activeSheet() const { return view_; }

    // The package as it is now: the bytes read when nothing changed.
    std::string save() const;

private:
    Workbook();
    void load(std::size_t maxItems);
    void dropCalculationEntries(PackageChanges &changes, std::deque<std::string> &storage) const;

    std::unique_ptr<ZipReader> package_;
    std::string workbookPart_, sheetPart_, sheetRelId_, calcChainPart_;
    int sheetId_ = 0;
    std::unique_ptr<Sheet> sheet_;
    Worksheet view_;
};

} // namespace xlsx
