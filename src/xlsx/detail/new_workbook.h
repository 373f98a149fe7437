#pragma once
// The package of a new workbook with one sheet, laid out as Excel writes one.

#include <string>

namespace xlsx {

struct NewWorkbook {
    std::string sheetName = "Sheet1";
    std::string sheetData; // content of <sheetData>
    std::string dimension = "A1";
    std::string sharedStrings; // the <si> items; no shared strings part when empty
    std::string numFmts;       // <numFmt> elements
    std::string cellXfs;       // <xf> elements after the default one
};

std::string buildNewWorkbook(const NewWorkbook &book);

} // namespace xlsx
