#pragma once
// The active sheet, kept compact: the sheet part's XML as read, plus one small record per row
// and per cell pointing into it. Values are decoded when asked for; rows the program never
// touches are written back as the very bytes they were read from.

#include "xlsx/detail/string_item.h"
#include "xlsx/detail/zip_package.h"
#include "xlsx/worksheet.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace xlsx {

// What reading cell values needs from the rest of the workbook.
struct SheetContext {
    StringTable sharedStrings;
    std::vector<bool> dateStyles; // per cell style index: its number format shows a date
    bool date1904 = false;
    std::size_t maxItems = kMaxSheetItems; // rows and cells together
};

class Sheet {
public:
    Sheet() = default;
    // Throws XmlError for a part that is no well-formed worksheet.
    Sheet(std::string xml, SheetContext context);

    // What Worksheet offers (xlsx/worksheet.h says what each does).
    int maxRow() const { return hasCells() ? maxRow_ : 1; }
    int maxColumn() const { return hasCells() ? maxColumn_ : 1; }
    bool hasCells() const { return maxRow_ > 0; }
    CellValue cell(int row, int column) const;
    std::vector<CellValue> row(int row) const;
    int appendRow(const std::vector<std::string> &texts);
    void setCell(const std::string &a1, const std::string &text);
    void freezePanes(const std::string &topLeftCell);

    // True when saving must write this part anew.
    bool changed() const;
    // The part as it is now; `storage` holds the generated pieces.
    PartContents render(std::deque<std::string> &storage) const;
    // References of formula cells that setCell replaced by text.
    const std::vector<std::string> &replacedFormulas() const { return replacedFormulas_; }

private:
    enum class Type : std::uint8_t {
        Empty,
        Shared,
        Inline,
        Number,
        Boolean,
        Error,
        FormulaText,
        Iso,
        NewText
    };
    struct Cell {
        std::uint16_t column = 0;
        Type type = Type::Empty;
        std::uint8_t flags = 0; // kHasFormula, kHasRef, kSet
        std::uint32_t style = 0;
        std::uint32_t rawBegin = 0, rawEnd = 0; // the <c> element in xml_; equal for new cells
        struct Span {
            std::uint32_t begin, length;
        };
        union {
            double number;
            std::uint32_t index; // shared string, owned text, truth value
            Span span;
        };
        Cell() : number(0) {}
    };
    struct Row {
        int number = 0;
        std::uint32_t firstCell = 0, cellCount = 0; // in cells_
        std::uint32_t rawBegin = 0, startTagEnd = 0, rawEnd = 0;
        int overlay = -1; // index in overlays_ once the program changed the row
        bool fromFile = false;
    };
    static constexpr std::uint8_t kHasFormula = 1, kHasRef = 2, kSet = 4;

    void parse();
    // Throws XmlError once the sheet holds as many rows and cells as it may.
    void checkRoom() const;
    void parseCell(class XmlScanner &scanner, Row &row, int &lastColumn);
    const Cell *cellsOf(const Row &row, std::size_t &count) const;
    const Row *findRow(int number) const;
    std::vector<Cell> &editableCells(int rowNumber);
    CellValue value(const Cell &cell) const;
    std::string spanText(const Cell &cell) const;
    void renderRow(const Row &row, std::string &out) const;
    std::string originalCellXml(const Cell &cell, int row) const;
    std::string renderHead() const;
    std::string dimensionRef() const;
    void noteCell(int row, int column);
    Cell *findCell(int row, int column);
    void handOverSharedFormula(std::uint32_t group, std::uint64_t master);
    static std::uint64_t key(int row, int column)
    {
        return std::uint64_t(row) << 16 | std::uint64_t(column);
    }

    std::string xml_;
    SheetContext context_;
    std::vector<Cell> cells_;
    std::vector<Row> rows_;
    std::vector<std::vector<Cell>> overlays_;
    std::vector<std::string> texts_;
    std::vector<std::string> replacedFormulas_;
    // Shared formulas: the cells of each group, and which cell holds each group's formula.
    std::map<std::uint32_t, std::vector<std::uint64_t>> sharedGroups_;
    std::map<std::uint64_t, std::uint32_t> sharedMasters_;
    std::map<std::uint64_t, std::string> rewrittenCells_; // cell XML that replaces the original
    std::string prefix_; // namespace prefix of the sheet's elements ("" or "x:")
    std::string rootName_, sheetDataName_;
    std::uint32_t sheetDataBegin_ = 0, sheetDataOpenEnd_ = 0, sheetDataCloseBegin_ = 0,
                  sheetDataEnd_ = 0;
    bool sheetDataSelfClosing_ = false;
    int maxRow_ = 0, maxColumn_ = 0, minRow_ = 0, minColumn_ = 0;
    bool rowsChanged_ = false;
    bool rowsInFileOrder_ = true; // the file's rows ascend, so rows_ follows the bytes
    std::string freezeAt_;        // top-left cell of the frozen panes to write; empty: as read
};

} // namespace xlsx
