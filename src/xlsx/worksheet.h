#pragma once
// The active sheet of a workbook as the program sees it: cells with their read value, rows
// 1..maxRow(), columns 1..maxColumn(), and the few edits the program makes.

#include "xlsx/cell_ref.h"

#include <string>
#include <vector>

namespace xlsx {

struct CellValue {
    enum class Kind { Empty, Text, Number, Boolean, DateTime, Error };
    Kind kind = Kind::Empty;
    // Text: the text; Error: the error code ("#N/A"); DateTime: "YYYY-MM-DD HH:MM:SS", or
    // "HH:MM:SS" for a time of day alone (a serial below 1).
    std::string text;
    double number = 0; // Number, and the serial of a DateTime
    bool boolean = false;

    bool isText() const { return kind == Kind::Text; }
    // The text the notes table shows: numbers without needless digits ("1383838438",
    // "0.1"), dates "2024-05-06 00:00:00", truth values "True"/"False", empty "".
    std::string displayText() const;
};

class Sheet; // the sheet part as read and edited (xlsx/detail/sheet.h)

// A view of one sheet; it stays valid as long as the sheet (its workbook) does.
class Worksheet {
public:
    explicit Worksheet(Sheet &sheet) : sheet_(&sheet) {}

    // Highest row / column holding a cell; both 1 for an empty sheet.
    int maxRow() const;
    int maxColumn() const;
    // False when no cell exists at all (an empty sheet has no rows).
    bool hasCells() const;

    // The value of one cell (Empty when absent). Rows and columns from 1.
    CellValue cell(int row, int column) const;
    // The cells of one row, columns 1..maxColumn().
    std::vector<CellValue> row(int row) const;

    // Appends a row of texts after the last row that holds a cell (row 1 on an empty sheet);
    // returns its row number.
    int appendRow(const std::vector<std::string> &texts);
    // Sets a cell, addressed in A1 notation, to a text; the cell stays text. Throws
    // std::invalid_argument for a reference that is not valid.
    void setCell(const std::string &a1, const std::string &text);
    // Freezes the panes above and left of the cell ("B2"), as Excel writes it.
    void freezePanes(const std::string &topLeftCell);

private:
    Sheet *sheet_;
};

} // namespace xlsx
