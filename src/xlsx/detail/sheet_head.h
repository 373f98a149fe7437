#pragma once
// Edits of the worksheet part's head, everything before <sheetData>: frozen panes in the sheet
// views (kept otherwise as they are) and the recorded dimension.

#include "xlsx/cell_ref.h"

#include <optional>
#include <string>
#include <string_view>

namespace xlsx {

struct SheetHead {
    std::string_view text;          // the part's bytes up to <sheetData
    std::string_view rootName;      // "worksheet" or "x:worksheet"
    std::string_view sheetDataName; // "sheetData" or "x:sheetData"
};

// Throws XmlError when the head cannot be edited (what the scanner lets pass, pugixml may not).
void checkHead(const SheetHead &head);

// True when every sheet view already has its panes frozen at `topLeft`.
bool panesFrozenAt(const SheetHead &head, CellRef topLeft);

// The head with panes frozen at `topLeft` (when given) and the dimension set to `dimension`
// (when the head records one). Throws XmlError on a malformed head.
std::string editHead(const SheetHead &head, std::optional<CellRef> topLeft,
                     const std::string &dimension);

} // namespace xlsx
