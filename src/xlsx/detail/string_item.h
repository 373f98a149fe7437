#pragma once
// Text items of a workbook: shared strings (<si>) and inline strings (<is>), whose text is
// plain (<t>) or rich (runs <r><t>, joined); phonetic guides (<rPh>) are no part of it.

#include "xlsx/detail/xml_scanner.h"
#include "xlsx/limits.h"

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

// Many texts kept end to end in one buffer: far smaller than one string object each.
class StringTable {
public:
    void add(std::string_view text)
    {
        text_.append(text);
        ends_.push_back(text_.size());
    }
    std::size_t size() const { return ends_.size(); }
    std::string_view operator[](std::size_t i) const
    {
        const std::size_t begin = i ? ends_[i - 1] : 0;
        return std::string_view(text_).substr(begin, ends_[i] - begin);
    }

private:
    std::string text_;
    std::vector<std::size_t> ends_;
};

// The items of a shared strings part, in order; throws XmlError beyond `maxItems` of them.
StringTable readSharedStrings(std::string_view xml, std::size_t maxItems = kMaxSheetItems);

} // namespace xlsx
