#include "xlsx/detail/string_item.h"

namespace xlsx {

namespace {

// Collects <t> texts outside <rPh> until the scanner leaves depth `itemDepth`.
std::string collect(XmlScanner &scanner, std::size_t itemDepth)
{
    std::string text;
    int phonetic = 0;
    bool inText = false;
    for (;;) {
        const auto token = scanner.next();
        if (token == XmlScanner::Token::Eof ||
            (token == XmlScanner::Token::End && scanner.depth() < itemDepth))
            break;
        if (token == XmlScanner::Token::Start) {
            const auto name = scanner.localName();
            if (name == "rPh")
                ++phonetic;
            inText = name == "t";
        } else if (token == XmlScanner::Token::End) {
            if (scanner.localName() == "rPh")
                --phonetic;
            inText = false;
        } else if (token == XmlScanner::Token::Text && inText && phonetic == 0) {
            scanner.appendText(text);
        }
    }
    return decodeCellEscapes(text);
}

} // namespace

std::string readStringItem(XmlScanner &scanner)
{
    if (scanner.selfClosing()) {
        scanner.next();
        return {};
    }
    return collect(scanner, scanner.depth());
}

std::string stringItemText(std::string_view content)
{
    XmlScanner scanner(content, true);
    return collect(scanner, 0);
}

std::string contentText(std::string_view content)
{
    XmlScanner scanner(content, true);
    std::string text;
    for (auto token = scanner.next(); token != XmlScanner::Token::Eof; token = scanner.next())
        if (token == XmlScanner::Token::Text)
            scanner.appendText(text);
    return text;
}

StringTable readSharedStrings(std::string_view xml, std::size_t maxItems)
{
    StringTable items;
    XmlScanner scanner(xml);
    for (auto token = scanner.next(); token != XmlScanner::Token::Eof; token = scanner.next()) {
        if (token != XmlScanner::Token::Start || scanner.depth() != 2 ||
            scanner.localName() != "si")
            continue;
        if (items.size() >= maxItems)
            throw XmlError("more than " + std::to_string(maxItems) +
                           " texts, far more than a customer workbook holds");
        items.add(readStringItem(scanner));
    }
    return items;
}

} // namespace xlsx
