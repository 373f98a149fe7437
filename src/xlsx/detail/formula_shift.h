#pragma once
// Moving a formula to another cell as a spreadsheet does when it fills a formula down or
// across: relative references shift, absolute ($) parts stay.

#include <string>
#include <string_view>

namespace xlsx {

// The formula with its relative references moved by `rows` and `columns`; a reference moved
// off the sheet becomes #REF!.
std::string shiftFormula(std::string_view formula, int rows, int columns);

} // namespace xlsx
