#pragma once
// A1-style cell references: column letters as spreadsheets name them (A..Z, AA, AB, ...).

#include <optional>
#include <string>

namespace xlsx {

// 1 -> "A", 26 -> "Z", 27 -> "AA", 16384 -> "XFD".
std::string columnName(int column);

struct CellRef {
    int row = 0;    // from 1
    int column = 0; // from 1
};

// "B2" -> {2, 2}; nullopt for anything that is not a valid reference within the sheet's limits.
std::optional<CellRef> parseCellRef(const std::string &a1);

constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

} // namespace xlsx
