#include "xlsx/workbook.h"

#include "xlsx/detail/new_workbook.h"
#include "xlsx/detail/number_format.h"
#include "xlsx/detail/sheet.h"
#include "xlsx/detail/string_item.h"
#include "xlsx/detail/xml_parts.h"
#include "xlsx/detail/xml_scanner.h"
#include "xlsx/detail/zip_package.h"

#include <map>
#include <set>

namespace xlsx {

namespace {

bool endsWith(std::string_view s, std::string_view suffix)
{
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string directoryOf(const std::string &part)
{
    const auto slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

std::string relationshipsPartOf(const std::string &part)
{
    return directoryOf(part) + "_rels/" + part.substr(directoryOf(part).size()) + ".rels";
}

// A relationship target resolved against the source part's folder, within the package.
std::string resolveTarget(const std::string &sourceDirectory, const std::string &target)
{
    std::string path =
        !target.empty() && target[0] == '/' ? target.substr(1) : sourceDirectory + target;
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto slash = std::min(path.find('/', start), path.size());
        const std::string segment = path.substr(start, slash - start);
        if (segment == "..") {
            if (segments.empty())
                throw PackageError("a relationship points outside the package: " + target);
            segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = slash + 1;
    }
    std::string resolved;
    for (const auto &segment : segments)
        resolved += (resolved.empty() ? "" : "/") + segment;
    return resolved;
}

struct Relationship {
    std::string id, type, target; // target resolved
};

std::vector<Relationship> readRelationshipsPart(ZipReader &package, const std::string &source)
{
    const std::string part = relationshipsPartOf(source);
    std::vector<Relationship> list;
    if (!package.has(part))
        return list;
    const auto doc = parseXmlPart(package.readTreePart(part), part);
    for (pugi::xml_node rel : doc.document_element().children()) {
        if (localPart(rel.name()) != "Relationship" ||
            std::string_view(rel.attribute("TargetMode").value()) == "External")
            continue;
        list.push_back({rel.attribute("Id").value(), rel.attribute("Type").value(),
                        resolveTarget(directoryOf(source), rel.attribute("Target").value())});
    }
    return list;
}

const Relationship *findByType(const std::vector<Relationship> &list, std::string_view typeSuffix)
{
    for (const auto &rel : list)
        if (endsWith(rel.type, typeSuffix))
            return &rel;
    return nullptr;
}

// The r:id attribute of a <sheet>, whatever its prefix.
std::string relationshipIdOf(const pugi::xml_node &sheet)
{
    for (pugi::xml_attribute a : sheet.attributes()) {
        const std::string_view name = a.name();
        if (name.find(':') != std::string_view::npos && localPart(name) == "id")
            return a.value();
    }
    return {};
}

std::vector<bool> readDateStyles(const std::string &stylesXml)
{
    const auto doc = parseXmlPart(stylesXml, "styles");
    const pugi::xml_node root = doc.document_element();
    std::map<int, bool> custom; // numFmtId -> shows a date
    for (pugi::xml_node fmt : childNamed(root, "numFmts").children())
        if (localPart(fmt.name()) == "numFmt")
            custom[fmt.attribute("numFmtId").as_int(-1)] =
                isDateFormatCode(fmt.attribute("formatCode").value());
    std::vector<bool> dates;
    for (pugi::xml_node xf : childNamed(root, "cellXfs").children()) {
        if (localPart(xf.name()) != "xf")
            continue;
        const int id = xf.attribute("numFmtId").as_int(0);
        const auto found = custom.find(id);
        dates.push_back(found != custom.end() ? found->second : isBuiltInDateFormat(id));
    }
    return dates;
}

std::string_view ownedText(std::deque<std::string> &storage, std::string text)
{
    storage.push_back(std::move(text));
    return storage.back();
}

} // namespace

Workbook::Workbook() : sheet_(std::make_unique<Sheet>()), view_(*sheet_) {}

Workbook::~Workbook() = default;

Workbook &Workbook::operator=(Workbook &&other) noexcept = default;

std::unique_ptr<Workbook> Workbook::open(std::string bytes, const ReadLimits &limits)
{
    std::unique_ptr<Workbook> wb(new Workbook);
    wb->package_ = std::make_unique<ZipReader>(std::move(bytes), limits.inflate);
    wb->load(limits.maxItems);
    return wb;
}

void Workbook::load(std::size_t maxItems)
{
    ZipReader &package = *package_;
    workbookPart_ = "xl/workbook.xml";
    const auto packageRelationships = readRelationshipsPart(package, "");
    if (const Relationship *main = findByType(packageRelationships, "/officeDocument"))
        workbookPart_ = main->target;
    const std::string &workbookPart = workbookPart_;
    const auto workbook = parseXmlPart(package.readTreePart(workbookPart), workbookPart);
    const pugi::xml_node root = workbook.document_element();
    const pugi::xml_node pr = childNamed(root, "workbookPr");
    const bool date1904 = pr.attribute("date1904").as_bool(false);
    const int activeTab =
        childNamed(childNamed(root, "bookViews"), "workbookView").attribute("activeTab").as_int(0);

    const auto relationships = readRelationshipsPart(package, workbookPart);
    std::map<std::string, const Relationship *> byId;
    for (const auto &rel : relationships)
        byId[rel.id] = &rel;
    int tab = 0;
    bool chosenIsActive = false;
    for (pugi::xml_node sheet : childNamed(root, "sheets").children()) {
        if (localPart(sheet.name()) != "sheet")
            continue;
        const auto rel = byId.find(relationshipIdOf(sheet));
        const bool isWorksheet = rel != byId.end() && endsWith(rel->second->type, "/worksheet");
        // The active tab, or the first worksheet when the active one is a chart sheet.
        if (isWorksheet && !chosenIsActive && (sheetPart_.empty() || tab == activeTab)) {
            sheetPart_ = rel->second->target;
            sheetRelId_ = rel->first;
            sheetId_ = sheet.attribute("sheetId").as_int(0);
            chosenIsActive = tab == activeTab;
        }
        ++tab;
    }
    if (sheetPart_.empty())
        throw PackageError("the workbook holds no worksheet");

    SheetContext context;
    context.date1904 = date1904;
    context.maxItems = maxItems;
    if (const Relationship *styles = findByType(relationships, "/styles");
        styles && package.has(styles->target))
        context.dateStyles = readDateStyles(package.readTreePart(styles->target));
    if (const Relationship *strings = findByType(relationships, "/sharedStrings");
        strings && package.has(strings->target)) {
        try {
            context.sharedStrings = readSharedStrings(package.read(strings->target), maxItems);
        } catch (const XmlError &e) {
            throw XmlError(strings->target + ": " + e.what());
        }
    }
    if (const Relationship *chain = findByType(relationships, "/calcChain");
        chain && package.has(chain->target))
        calcChainPart_ = chain->target;
    try {
        *sheet_ = Sheet(package.read(sheetPart_), std::move(context));
    } catch (const XmlError &e) {
        throw XmlError(sheetPart_ + ": " + e.what());
    }
}

std::unique_ptr<Workbook> Workbook::create()
{
    return open(buildNewWorkbook({}));
}

void Workbook::dropCalculationEntries(PackageChanges &changes,
                                      std::deque<std::string> &storage) const
{
    if (calcChainPart_.empty() || sheet_->replacedFormulas().empty())
        return;
    const std::set<std::string> replaced(sheet_->replacedFormulas().begin(),
                                         sheet_->replacedFormulas().end());
    // Reading is cheap enough on a save that changes formulas; the chain is small.
    ZipReader &package = *package_;
    auto doc = parseXmlPart(package.readTreePart(calcChainPart_), calcChainPart_);
    pugi::xml_node chain = doc.document_element();
    // Entries name their sheet by id, or inherit it from the entry before.
    struct Entry {
        pugi::xml_node node;
        int sheet;
    };
    std::vector<Entry> kept;
    int sheet = 0;
    for (pugi::xml_node c = chain.first_child(); c;) {
        const pugi::xml_node next = c.next_sibling();
        if (c.type() == pugi::node_element && localPart(c.name()) == "c") {
            sheet = c.attribute("i").as_int(sheet);
            if (sheet == sheetId_ && replaced.count(c.attribute("r").value()))
                chain.remove_child(c);
            else
                kept.push_back({c, sheet});
        }
        c = next;
    }
    for (std::size_t k = 0; k < kept.size(); ++k)
        if (!kept[k].node.attribute("i") && (k == 0 || kept[k - 1].sheet != kept[k].sheet))
            kept[k].node.append_attribute("i") = kept[k].sheet;
    if (!kept.empty()) {
        changes.put[calcChainPart_].pieces = {ownedText(storage, serializeXmlPart(doc))};
        return;
    }
    // An empty chain is not allowed: drop the part, its relationship and its content type.
    changes.remove.insert(calcChainPart_);
    const std::string relsPart = relationshipsPartOf(workbookPart_);
    for (const std::string &part : {relsPart, std::string("[Content_Types].xml")}) {
        if (!package.has(part))
            continue;
        auto listing = parseXmlPart(package.readTreePart(part), part);
        pugi::xml_node top = listing.document_element();
        for (pugi::xml_node n = top.first_child(); n;) {
            const pugi::xml_node next = n.next_sibling();
            const std::string name = n.attribute("PartName").value();
            if (endsWith(n.attribute("Type").value(), "/calcChain") || name == "/" + calcChainPart_)
                top.remove_child(n);
            n = next;
        }
        changes.put[part].pieces = {ownedText(storage, serializeXmlPart(listing))};
    }
}

std::string Workbook::save() const
{
    if (!sheet_->changed())
        return package_->bytes();
    package_->resetInflateBudget();
    PackageChanges changes;
    std::deque<std::string> storage;
    changes.put[sheetPart_] = sheet_->render(storage);
    dropCalculationEntries(changes, storage);
    return rewritePackage(package_->bytes(), changes);
}

} // namespace xlsx
