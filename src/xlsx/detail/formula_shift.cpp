#include "xlsx/detail/formula_shift.h"

#include "xlsx/cell_ref.h"

#include <cctype>

namespace xlsx {

namespace {

bool isNameChar(char c)
{
    return std::isalnum((unsigned char)c) || c == '_' || c == '.' || c == '$' ||
           (unsigned char)c >= 0x80;
}

// Copies a quoted run ("text" or 'sheet name', the quote doubled inside) starting at `i`.
std::size_t copyQuoted(std::string_view f, std::size_t i, std::string &out)
{
    const char quote = f[i];
    out += f[i++];
    while (i < f.size()) {
        out += f[i];
        if (f[i++] == quote) {
            if (i < f.size() && f[i] == quote)
                out += f[i++];
            else
                break;
        }
    }
    return i;
}

struct Part {
    bool absolute = false;
    int value = 0;
};

// "$AB" / "12" pieces of a reference token; false when the token is not of that shape.
bool splitReference(std::string_view token, Part &column, Part &row, bool &hasColumn, bool &hasRow)
{
    std::size_t i = 0;
    hasColumn = hasRow = false;
    column = row = Part();
    if (i < token.size() && token[i] == '$' && i + 1 < token.size() &&
        std::isalpha((unsigned char)token[i + 1])) {
        column.absolute = true;
        ++i;
    }
    std::size_t letters = 0;
    for (; i < token.size() && std::isalpha((unsigned char)token[i]); ++i, ++letters)
        if (letters < 3) // more make no column; their value would overflow
            column.value = column.value * 26 + (std::toupper((unsigned char)token[i]) - 'A' + 1);
    hasColumn = letters > 0;
    if (letters > 3)
        return false;
    if (i < token.size() && token[i] == '$') {
        row.absolute = true;
        ++i;
    }
    std::size_t digits = 0;
    for (; i < token.size() && std::isdigit((unsigned char)token[i]) && digits < 8; ++i, ++digits)
        row.value = row.value * 10 + (token[i] - '0');
    hasRow = digits > 0;
    if (row.absolute && !hasRow)
        return false;
    return i == token.size() && (hasColumn || hasRow) && column.value <= kMaxColumns &&
           row.value <= kMaxRows;
}

bool shiftPart(Part &p, int by, int limit)
{
    if (!p.absolute)
        p.value += by;
    return p.value >= 1 && p.value <= limit;
}

} // namespace

std::string shiftFormula(std::string_view f, int rows, int columns)
{
    std::string out;
    out.reserve(f.size() + 8);
    std::size_t i = 0;
    while (i < f.size()) {
        const char c = f[i];
        if (c == '"' || c == '\'') {
            i = copyQuoted(f, i, out);
            continue;
        }
        if (c == '[') { // structured references and external workbooks
            const auto close = f.find(']', i);
            const std::size_t end = close == std::string_view::npos ? f.size() : close + 1;
            out.append(f.substr(i, end - i));
            i = end;
            continue;
        }
        if (!isNameChar(c) || (i > 0 && isNameChar(f[i - 1]))) {
            out += c;
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < f.size() && isNameChar(f[end]))
            ++end;
        const std::string_view token = f.substr(i, end - i);
        const bool inRange = (i > 0 && f[i - 1] == ':') || (end < f.size() && f[end] == ':');
        const bool call =
            end < f.size() && (f[end] == '(' || f[end] == '!'); // a function or a sheet
        Part column, row;
        bool hasColumn, hasRow;
        // A lone column or row ("A", "3") is a reference only as one end of a range.
        if (call || !splitReference(token, column, row, hasColumn, hasRow) ||
            ((!hasColumn || !hasRow) && !inRange)) {
            out.append(token);
        } else {
            const bool ok = (!hasColumn || shiftPart(column, columns, kMaxColumns)) &&
                            (!hasRow || shiftPart(row, rows, kMaxRows));
            if (!ok) {
                out += "#REF!";
            } else {
                if (hasColumn)
                    out += (column.absolute ? "$" : "") + columnName(column.value);
                if (hasRow)
                    out += (row.absolute ? "$" : "") + std::to_string(row.value);
            }
        }
        i = end;
    }
    return out;
}

} // namespace xlsx
