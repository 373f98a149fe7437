#include "xlsx/detail/xml_parts.h"

#include "xlsx/detail/xml_scanner.h"

#include <sstream>

namespace xlsx {

pugi::xml_document parseXmlPart(const std::string &text, const std::string &partName)
{
    // No whitespace or end-of-line conversion, so what is written back reads as it did.
    constexpr unsigned flags = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_comments |
                               pugi::parse_pi | pugi::parse_declaration | pugi::parse_doctype |
                               pugi::parse_ws_pcdata;
    pugi::xml_document doc;
    const pugi::xml_parse_result result =
        doc.load_buffer(text.data(), text.size(), flags, pugi::encoding_utf8);
    if (!result)
        throw XmlError(partName + ": bad XML at byte " + std::to_string(result.offset) + ": " +
                       result.description());
    for (const pugi::xml_node &node : doc.children())
        if (node.type() == pugi::node_doctype)
            throw XmlError(partName + ": a DOCTYPE, which workbook parts never hold");
    if (!doc.document_element())
        throw XmlError(partName + ": no root element");
    return doc;
}

pugi::xml_node childNamed(const pugi::xml_node &parent, const char *localName)
{
    for (pugi::xml_node child : parent.children())
        if (child.type() == pugi::node_element && localPart(child.name()) == localName)
            return child;
    return {};
}

std::string serializeXmlPart(const pugi::xml_document &doc)
{
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.str();
}

} // namespace xlsx
