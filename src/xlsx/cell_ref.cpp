#include "xlsx/cell_ref.h"

namespace xlsx {

std::string columnName(int column)
{
    std::string name;
    for (; column > 0; column = (column - 1) / 26)
        name.insert(name.begin(), char('A' + (column - 1) % 26));
    return name;
}

std::optional<CellRef> parseCellRef(const std::string &a1)
{
    CellRef ref;
    std::size_t i = 0;
    for (; i < a1.size() && a1[i] >= 'A' && a1[i] <= 'Z'; ++i) {
        ref.column = ref.column * 26 + (a1[i] - 'A' + 1);
        if (ref.column > kMaxColumns)
            return std::nullopt;
    }
    if (i == 0 || i == a1.size() || a1[i] == '0')
        return std::nullopt;
    for (; i < a1.size(); ++i) {
        if (a1[i] < '0' || a1[i] > '9')
            return std::nullopt;
        ref.row = ref.row * 10 + (a1[i] - '0');
        if (ref.row > kMaxRows)
            return std::nullopt;
    }
    return ref;
}

} // namespace xlsx
