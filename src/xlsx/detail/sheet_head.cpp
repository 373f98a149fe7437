#include "xlsx/detail/sheet_head.h"

#include "xlsx/detail/xml_parts.h"
#include "xlsx/detail/xml_scanner.h"
#include "xlsx/detail/zip_package.h"

#include <pugixml.hpp>

namespace xlsx {

namespace {

// The head closed into a document: head + <sheetData/></worksheet>.
pugi::xml_document parseHead(const SheetHead &head, std::string &buffer)
{
    if (head.text.size() > kMaxTreePartBytes)
        throw XmlError("the settings before the cells are far bigger than a worksheet holds");
    buffer.assign(head.text);
    buffer += '<';
    buffer += head.sheetDataName;
    buffer += "/></";
    buffer += head.rootName;
    buffer += '>';
    return parseXmlPart(buffer, "worksheet");
}

std::string prefixOf(const pugi::xml_node &node)
{
    const std::string_view name = node.name();
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(name.substr(0, colon + 1));
}

bool attributeIs(const pugi::xml_node &node, const char *name, const std::string &value)
{
    return value == node.attribute(name).value();
}

struct Panes {
    int xSplit, ySplit;
    std::string topLeft, activePane;
};

Panes panesFor(CellRef topLeft)
{
    Panes p{topLeft.column - 1, topLeft.row - 1,
            columnName(topLeft.column) + std::to_string(topLeft.row), ""};
    p.activePane = p.xSplit && p.ySplit ? "bottomRight" : p.ySplit ? "bottomLeft" : "topRight";
    return p;
}

void freeze(pugi::xml_node view, CellRef topLeft, const std::string &prefix)
{
    const Panes p = panesFor(topLeft);
    std::string active;
    for (pugi::xml_node child = view.first_child(); child;) {
        const pugi::xml_node next = child.next_sibling();
        const std::string_view name = localPart(child.name());
        if (name == "selection" && attributeIs(child, "pane", p.activePane))
            active = child.attribute("activeCell").value();
        if (name == "pane" || name == "selection")
            view.remove_child(child);
        child = next;
    }
    // Keep the cursor where it was if it lies in the scrolling pane.
    const auto cursor = parseCellRef(active);
    if (!cursor || cursor->row < topLeft.row || cursor->column < topLeft.column)
        active = p.topLeft;

    pugi::xml_node pane = view.prepend_child((prefix + "pane").c_str());
    if (p.xSplit)
        pane.append_attribute("xSplit") = p.xSplit;
    if (p.ySplit)
        pane.append_attribute("ySplit") = p.ySplit;
    pane.append_attribute("topLeftCell") = p.topLeft.c_str();
    pane.append_attribute("activePane") = p.activePane.c_str();
    pane.append_attribute("state") = "frozen";

    auto select = [&](pugi::xml_node after, const char *paneName, const std::string &cell) {
        pugi::xml_node s = view.insert_child_after((prefix + "selection").c_str(), after);
        s.append_attribute("pane") = paneName;
        s.append_attribute("activeCell") = cell.c_str();
        s.append_attribute("sqref") = cell.c_str();
        return s;
    };
    pugi::xml_node last = pane;
    if (p.xSplit && p.ySplit) {
        last = select(last, "topRight", columnName(topLeft.column) + "1");
        last = select(last, "bottomLeft", "A" + std::to_string(topLeft.row));
    }
    select(last, p.activePane.c_str(), active);
}

std::string serializedHead(const pugi::xml_document &doc, const SheetHead &head)
{
    std::string text = serializeXmlPart(doc);
    const auto at = text.rfind("<" + std::string(head.sheetDataName));
    return text.substr(0, at);
}

} // namespace

void checkHead(const SheetHead &head)
{
    std::string buffer;
    parseHead(head, buffer);
}

bool panesFrozenAt(const SheetHead &head, CellRef topLeft)
{
    std::string buffer;
    const auto doc = parseHead(head, buffer);
    const Panes p = panesFor(topLeft);
    const pugi::xml_node views = childNamed(doc.document_element(), "sheetViews");
    bool any = false;
    for (pugi::xml_node view : views.children()) {
        if (localPart(view.name()) != "sheetView")
            continue;
        const pugi::xml_node pane = childNamed(view, "pane");
        if (!attributeIs(pane, "state", "frozen") || !attributeIs(pane, "topLeftCell", p.topLeft) ||
            pane.attribute("xSplit").as_int() != p.xSplit ||
            pane.attribute("ySplit").as_int() != p.ySplit)
            return false;
        any = true;
    }
    return any;
}

std::string editHead(const SheetHead &head, std::optional<CellRef> topLeft,
                     const std::string &dimension)
{
    std::string buffer;
    pugi::xml_document doc = parseHead(head, buffer);
    pugi::xml_node root = doc.document_element();
    const std::string prefix = prefixOf(root);
    if (pugi::xml_node dim = childNamed(root, "dimension"))
        dim.attribute("ref") ? dim.attribute("ref").set_value(dimension.c_str())
                             : dim.append_attribute("ref").set_value(dimension.c_str());
    if (topLeft) {
        pugi::xml_node views = childNamed(root, "sheetViews");
        if (!views) {
            // sheetViews follows sheetPr and dimension.
            pugi::xml_node before = root.first_child();
            while (before &&
                   (before.type() != pugi::node_element || localPart(before.name()) == "sheetPr" ||
                    localPart(before.name()) == "dimension"))
                before = before.next_sibling();
            views = before ? root.insert_child_before((prefix + "sheetViews").c_str(), before)
                           : root.append_child((prefix + "sheetViews").c_str());
        }
        if (!childNamed(views, "sheetView"))
            views.append_child((prefix + "sheetView").c_str()).append_attribute("workbookViewId") =
                0;
        for (pugi::xml_node view : views.children())
            if (localPart(view.name()) == "sheetView")
                freeze(view, *topLeft, prefix);
    }
    return serializedHead(doc, head);
}

} // namespace xlsx
