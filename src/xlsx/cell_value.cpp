#include "xlsx/detail/number_format.h"
#include "xlsx/worksheet.h"

namespace xlsx {

std::string CellValue::displayText() const
{
    switch (kind) {
    case Kind::Empty:
        return {};
    case Kind::Number:
        return numberText(number);
    case Kind::Boolean:
        return boolean ? "True" : "False";
    case Kind::Text:
    case Kind::DateTime:
    case Kind::Error:
        break;
    }
    return text;
}

} // namespace xlsx
