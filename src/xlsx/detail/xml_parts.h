#pragma once
// The small XML parts of a workbook (workbook, relationships, styles), read with pugixml.

#include <pugixml.hpp>

#include <string>

namespace xlsx {

// Parses a part; throws XmlError naming the part when it is malformed or holds a DOCTYPE.
pugi::xml_document parseXmlPart(const std::string &text, const std::string &partName);

// The first child element with this local name (any namespace prefix).
pugi::xml_node childNamed(const pugi::xml_node &parent, const char *localName);

// The part as text, written compactly.
std::string serializeXmlPart(const pugi::xml_document &doc);

} // namespace xlsx
