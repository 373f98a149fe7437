#pragma once
// Which number formats show a number as a date or time, and the text of such a date.

#include <optional>
#include <string>
#include <string_view>

namespace xlsx {

// Built-in format ids that are dates or times, the East Asian ones included (Chinese Excel
// and WPS use ids 27-36 and 50-58 without writing a <numFmt> for them).
bool isBuiltInDateFormat(int id);

// A custom format code is a date when its first section, without quoted text, escaped
// characters and bracketed groups (except elapsed time such as [h]), holds d, m, y, h or s.
bool isDateFormatCode(std::string_view code);

// "YYYY-MM-DD HH:MM:SS" for a serial date number (rounded to the second), "HH:MM:SS" for a
// time of day (serial below 1); nullopt for a serial that is no date.
std::optional<std::string> serialDateText(double serial, bool date1904);

// "2024-05-06T07:08:09Z" and the like (cells of type d) as "2024-05-06 07:08:09".
std::optional<std::string> isoDateText(std::string_view iso);

// The shortest text that reads back as this number: whole numbers without a decimal point
// (in full below 1e21), others as "0.1" or "1.5e+300".
std::string numberText(double value);

} // namespace xlsx
