// The workbook: open, edit a few cells, save, reopen; every edit must read back. An input
// that starts like a zip file is a whole package; any other is the sheet's <sheetData>
// (and, after a NUL byte, its shared strings) inside a small package, so mutations reach
// the sheet parser instead of stopping at the zip checks.
#include "finding.h"
#include "package_builder.h"
#include "xlsx/workbook.h"

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

std::string package(const std::string &input)
{
    if (input.rfind("PK\x03\x04", 0) == 0)
        return input;
    testing_xlsx::Parts parts;
    const size_t nul = input.find('\0');
    parts.sheetData = input.substr(0, nul);
    if (nul != std::string::npos)
        parts.sharedStrings = input.substr(nul + 1);
    return testing_xlsx::buildWorkbook(parts);
}

struct Edit {
    const char *cell;
    int row, column;
    const char *text;
};

const Edit kEdits[] = {
    {"A1", 1, 1, "姓名"},
    {"C2", 2, 3, "a < b & \"c\" > 'd'"},
    {"B7", 7, 2, " spaces around "},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::unique_ptr<xlsx::Workbook> book;
    try {
        book = xlsx::Workbook::open(package(fuzz::bytes(data, size)));
    } catch (const std::runtime_error &) {
        return 0; // refused as damaged: what such a file must get
    }
    xlsx::Worksheet &sheet = book->activeSheet();
    const std::vector<std::string> appended = {"张三", "13800000000", "x\ty"};
    int appendedRow = 0;
    try {
        for (const Edit &edit : kEdits)
            sheet.setCell(edit.cell, edit.text);
        appendedRow = sheet.appendRow(appended);
    } catch (const std::runtime_error &) {
        return 0; // a sheet already holding as much as it may
    }
    // Reopened with room for the cells just added.
    xlsx::ReadLimits roomy;
    roomy.maxItems += 16;
    std::unique_ptr<xlsx::Workbook> again;
    try {
        again = xlsx::Workbook::open(book->save(), roomy);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "reopening: %s\n", error.what());
        fuzz::require(false, "a saved workbook opens again");
    }
    const xlsx::Worksheet &reread = again->activeSheet();
    for (const Edit &edit : kEdits) {
        const xlsx::CellValue value = reread.cell(edit.row, edit.column);
        if (!value.isText() || value.text != edit.text)
            std::fprintf(stderr, "%s: \"%s\"\n", edit.cell, value.text.c_str());
        fuzz::require(value.isText() && value.text == edit.text, "an edited cell reads back");
    }
    if (appendedRow != 0)
        for (size_t i = 0; i < appended.size(); ++i) {
            const xlsx::CellValue value = reread.cell(appendedRow, int(i) + 1);
            if (!value.isText() || value.text != appended[i])
                std::fprintf(stderr, "row %d column %zu: \"%s\"\n", appendedRow, i + 1,
                             value.text.c_str());
            fuzz::require(value.isText() && value.text == appended[i],
                          "an appended row reads back");
        }
    return 0;
}
