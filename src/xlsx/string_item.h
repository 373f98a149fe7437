#pragma once
// Text items of a workbook: shared strings (<si>) and inline strings (<is>), whose text is
// plain (<t>) or rich (runs <r><t>, joined); phonetic guides (<rPh>) are no part of it.

#include "xlsx/xml_scanner.h"

#include <string>
#include <string_view>
#include <vector>

namespace xlsx {

// The text of the item whose start tag the scanner has just read; leaves it after the end tag.
std::string readStringItem(XmlScanner &scanner);
// The text of an item given its content (what lies between its tags).
std::string stringItemText(std::string_view content);
// All text of element content, decoded (for <v>, which may hold CDATA).
std::string contentText(std::string_view content);
// The items of a shared strings part, in order.
std::vector<std::string> readSharedStrings(std::string_view xml);

} // namespace xlsx
