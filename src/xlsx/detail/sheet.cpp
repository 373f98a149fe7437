#include "xlsx/detail/sheet.h"

#include "xlsx/detail/formula_shift.h"
#include "xlsx/detail/number_format.h"
#include "xlsx/detail/sheet_head.h"
#include "xlsx/detail/string_item.h"
#include "xlsx/detail/xml_scanner.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace xlsx {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

template <typename T> bool parseNumber(std::string_view s, T &value)
{
    s = trimmed(s);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && !s.empty();
}

// The column of a reference such as "BC12"; 0 when it has none.
int columnOf(std::string_view ref)
{
    int column = 0;
    for (char c : ref) {
        if (c < 'A' || c > 'Z')
            break;
        column = column * 26 + (c - 'A' + 1);
        if (column > kMaxColumns)
            return 0;
    }
    return column;
}

} // namespace

Sheet::Sheet(std::string xml, SheetContext context)
    : xml_(std::move(xml)), context_(std::move(context))
{
    if (xml_.size() >= UINT32_MAX)
        throw XmlError("the sheet is too big");
    parse();
}

void Sheet::parse()
{
    XmlScanner scanner(xml_);
    bool inSheetData = false;
    int lastRow = 0;
    for (auto token = scanner.next(); token != XmlScanner::Token::Eof; token = scanner.next()) {
        const auto depth = scanner.depth();
        if (token == XmlScanner::Token::Start) {
            if (depth == 1) {
                rootName_ = scanner.name();
            } else if (depth == 2 && scanner.localName() == "sheetData" && sheetDataName_.empty()) {
                sheetDataName_ = scanner.name();
                prefix_ = sheetDataName_.substr(0, sheetDataName_.size() - 9);
                sheetDataBegin_ = scanner.begin();
                sheetDataOpenEnd_ = scanner.end();
                sheetDataSelfClosing_ = scanner.selfClosing();
                inSheetData = true;
            } else if (inSheetData && depth == 3 && scanner.localName() == "row") {
                Row row;
                std::string_view r;
                checkRoom();
                row.number = lastRow + 1;
                if (scanner.attribute("r", r) && !parseNumber(r, row.number))
                    throw XmlError("a row numbered \"" + std::string(r) + "\"");
                if (row.number < 1 || row.number > kMaxRows)
                    throw XmlError("a row numbered " + std::to_string(row.number));
                rowsInFileOrder_ = rowsInFileOrder_ && row.number > lastRow;
                lastRow = row.number;
                row.fromFile = true;
                row.rawBegin = scanner.begin();
                row.startTagEnd = scanner.end();
                row.firstCell = std::uint32_t(cells_.size());
                int lastColumn = 0;
                while ((token = scanner.next()) != XmlScanner::Token::End || scanner.depth() > 2) {
                    if (token == XmlScanner::Token::Start && scanner.depth() == 4 &&
                        scanner.localName() == "c")
                        parseCell(scanner, row, lastColumn);
                }
                row.rawEnd = scanner.end();
                row.cellCount = std::uint32_t(cells_.size()) - row.firstCell;
                auto first = cells_.begin() + row.firstCell;
                std::stable_sort(first, cells_.end(),
                                 [](const Cell &a, const Cell &b) { return a.column < b.column; });
                rows_.push_back(row);
            }
        } else if (token == XmlScanner::Token::End && inSheetData && depth == 1) {
            sheetDataCloseBegin_ = scanner.begin();
            sheetDataEnd_ = scanner.end();
            inSheetData = false;
        }
    }
    if (rootName_.empty() || localPart(rootName_) != "worksheet")
        throw XmlError("the active sheet is no worksheet");
    if (sheetDataName_.empty())
        throw XmlError("the worksheet has no sheetData");
    if (!rowsInFileOrder_) {
        std::stable_sort(rows_.begin(), rows_.end(),
                         [](const Row &a, const Row &b) { return a.number < b.number; });
        // Two rows of one number leave no single place for that row's cells: an edit there
        // or a row appended after them did not read back once saved.
        const auto twice =
            std::adjacent_find(rows_.begin(), rows_.end(),
                               [](const Row &a, const Row &b) { return a.number == b.number; });
        if (twice != rows_.end())
            throw XmlError("two rows numbered " + std::to_string(twice->number));
    }
    checkHead({std::string_view(xml_).substr(0, sheetDataBegin_), rootName_, sheetDataName_});
}

void Sheet::checkRoom() const
{
    if (rows_.size() + cells_.size() >= context_.maxItems)
        throw XmlError("more than " + std::to_string(context_.maxItems) +
                       " rows and cells, far more than a customer workbook holds");
}

void Sheet::parseCell(XmlScanner &scanner, Row &row, int &lastColumn)
{
    checkRoom();
    Cell cell;
    cell.rawBegin = scanner.begin();
    std::string_view attr, type;
    int column = lastColumn + 1;
    if (scanner.attribute("r", attr)) {
        column = columnOf(attr);
        cell.flags |= kHasRef;
        if (column == 0)
            throw XmlError("a cell named \"" + std::string(attr) + "\"");
    }
    if (column > kMaxColumns)
        throw XmlError("a cell beyond the last column");
    lastColumn = column;
    cell.column = std::uint16_t(column);
    if (scanner.attribute("s", attr) && !parseNumber(attr, cell.style))
        throw XmlError("a cell style \"" + std::string(attr) + "\"");
    scanner.attribute("t", type);
    std::uint32_t valueBegin = 0, valueEnd = 0, inlineBegin = 0, inlineEnd = 0;
    bool hasValue = false, hasInline = false;
    for (;;) {
        const auto token = scanner.next();
        if (token == XmlScanner::Token::End && scanner.depth() == 3)
            break;
        if (token == XmlScanner::Token::Start && scanner.depth() == 5) {
            const auto name = scanner.localName();
            if (name == "f") {
                cell.flags |= kHasFormula;
                std::string_view kind, group, ignored;
                std::uint32_t si;
                if (scanner.attribute("t", kind) && kind == "shared" &&
                    scanner.attribute("si", group) && parseNumber(group, si)) {
                    sharedGroups_[si].push_back(key(row.number, column));
                    if (scanner.attribute("ref", ignored))
                        sharedMasters_[key(row.number, column)] = si;
                }
            } else if (name == "v")
                valueBegin = std::uint32_t(scanner.end());
            else if (name == "is")
                inlineBegin = std::uint32_t(scanner.end());
        } else if (token == XmlScanner::Token::End && scanner.depth() == 4) {
            const auto name = scanner.localName();
            if (name == "v") {
                valueEnd = std::uint32_t(scanner.begin());
                hasValue = true;
            } else if (name == "is") {
                inlineEnd = std::uint32_t(scanner.begin());
                hasInline = true;
            }
        }
    }
    const std::string_view value(xml_.data() + valueBegin, valueEnd - valueBegin);
    auto spanOf = [&](Type kind, std::uint32_t begin, std::uint32_t end) {
        cell.type = kind;
        cell.span.begin = begin;
        cell.span.length = end - begin;
    };
    if (type == "inlineStr" && hasInline) {
        spanOf(Type::Inline, inlineBegin, inlineEnd);
    } else if (!hasValue || (trimmed(value).empty() && type != "str" && type != "inlineStr")) {
        cell.type = Type::Empty;
    } else if (type == "s") {
        if (parseNumber(value, cell.index) && cell.index < context_.sharedStrings.size())
            cell.type = Type::Shared;
    } else if (type == "b") {
        cell.type = Type::Boolean;
        cell.index = trimmed(value) == "1" || trimmed(value) == "true" || trimmed(value) == "TRUE";
    } else if (type == "e") {
        spanOf(Type::Error, valueBegin, valueEnd);
    } else if (type == "d") {
        spanOf(Type::Iso, valueBegin, valueEnd);
    } else if ((type.empty() || type == "n") && parseNumber(value, cell.number)) {
        cell.type = Type::Number;
    } else {
        spanOf(Type::FormulaText, valueBegin, valueEnd); // "str", or a number we cannot read
    }
    cell.rawEnd = scanner.end();
    noteCell(row.number, column);
    cells_.push_back(cell);
}

void Sheet::noteCell(int row, int column)
{
    if (maxRow_ == 0) {
        minRow_ = row;
        minColumn_ = column;
    }
    maxRow_ = std::max(maxRow_, row);
    maxColumn_ = std::max(maxColumn_, column);
    minRow_ = std::min(minRow_, row);
    minColumn_ = std::min(minColumn_, column);
}

const Sheet::Row *Sheet::findRow(int number) const
{
    const auto it = std::lower_bound(rows_.begin(), rows_.end(), number,
                                     [](const Row &r, int n) { return r.number < n; });
    return it != rows_.end() && it->number == number ? &*it : nullptr;
}

const Sheet::Cell *Sheet::cellsOf(const Row &row, std::size_t &count) const
{
    if (row.overlay >= 0) {
        count = overlays_[std::size_t(row.overlay)].size();
        return overlays_[std::size_t(row.overlay)].data();
    }
    count = row.cellCount;
    return cells_.data() + row.firstCell;
}

CellValue Sheet::cell(int row, int column) const
{
    const Row *r = findRow(row);
    if (!r)
        return {};
    std::size_t count;
    const Cell *cells = cellsOf(*r, count);
    const Cell *found = std::lower_bound(cells, cells + count, column,
                                         [](const Cell &c, int col) { return c.column < col; });
    return found != cells + count && found->column == column ? value(*found) : CellValue{};
}

std::vector<CellValue> Sheet::row(int row) const
{
    std::vector<CellValue> values(static_cast<std::size_t>(maxColumn()));
    const Row *r = findRow(row);
    if (!r)
        return values;
    std::size_t count;
    const Cell *cells = cellsOf(*r, count);
    for (std::size_t i = 0; i < count; ++i)
        if (cells[i].column <= values.size())
            values[cells[i].column - 1u] = value(cells[i]);
    return values;
}

std::string Sheet::spanText(const Cell &cell) const
{
    const std::string_view raw(xml_.data() + cell.span.begin, cell.span.length);
    return cell.type == Type::Inline ? stringItemText(raw) : contentText(raw);
}

CellValue Sheet::value(const Cell &cell) const
{
    CellValue v;
    switch (cell.type) {
    case Type::Empty:
        break;
    case Type::Shared:
        v.kind = CellValue::Kind::Text;
        v.text = std::string(context_.sharedStrings[cell.index]);
        break;
    case Type::NewText:
        v.kind = CellValue::Kind::Text;
        v.text = texts_[cell.index];
        break;
    case Type::Inline:
        v.kind = CellValue::Kind::Text;
        v.text = spanText(cell);
        break;
    case Type::FormulaText:
        v.kind = CellValue::Kind::Text;
        v.text = decodeCellEscapes(spanText(cell));
        break;
    case Type::Error:
        v.kind = CellValue::Kind::Error;
        v.text = std::string(trimmed(spanText(cell)));
        break;
    case Type::Boolean:
        v.kind = CellValue::Kind::Boolean;
        v.boolean = cell.index != 0;
        break;
    case Type::Iso:
        if (auto text = isoDateText(trimmed(spanText(cell)))) {
            v.kind = CellValue::Kind::DateTime;
            v.text = *text;
        } else {
            v.kind = CellValue::Kind::Text;
            v.text = spanText(cell);
        }
        break;
    case Type::Number:
        v.kind = CellValue::Kind::Number;
        v.number = cell.number;
        if (cell.style < context_.dateStyles.size() && context_.dateStyles[cell.style]) {
            if (auto text = serialDateText(cell.number, context_.date1904)) {
                v.kind = CellValue::Kind::DateTime;
                v.text = *text;
            }
        }
        break;
    }
    return v;
}

std::vector<Sheet::Cell> &Sheet::editableCells(int rowNumber)
{
    auto it = std::lower_bound(rows_.begin(), rows_.end(), rowNumber,
                               [](const Row &r, int n) { return r.number < n; });
    if (it == rows_.end() || it->number != rowNumber) {
        Row row;
        row.number = rowNumber;
        it = rows_.insert(it, row);
    }
    if (it->overlay < 0) {
        it->overlay = int(overlays_.size());
        overlays_.emplace_back(cells_.begin() + it->firstCell,
                               cells_.begin() + it->firstCell + it->cellCount);
    }
    rowsChanged_ = true;
    return overlays_[std::size_t(it->overlay)];
}

void Sheet::setCell(const std::string &a1, const std::string &text)
{
    const auto ref = parseCellRef(a1);
    if (!ref)
        throw std::invalid_argument("not a cell reference: " + a1);
    auto &cells = editableCells(ref->row);
    auto it = std::lower_bound(cells.begin(), cells.end(), ref->column,
                               [](const Cell &c, int col) { return c.column < col; });
    if (it == cells.end() || it->column != ref->column) {
        it = cells.insert(it, Cell());
        it->column = std::uint16_t(ref->column);
    }
    if (it->flags & kHasFormula) {
        replacedFormulas_.push_back(a1);
        const auto master = sharedMasters_.find(key(ref->row, ref->column));
        if (master != sharedMasters_.end()) {
            const std::uint32_t group = master->second;
            sharedMasters_.erase(master);
            it->flags = kSet; // so the hand-over skips this cell
            handOverSharedFormula(group, key(ref->row, ref->column));
            return setCell(a1, text);
        }
    }
    if (it->type == Type::NewText) {
        texts_[it->index] = text;
    } else {
        it->type = Type::NewText;
        it->index = std::uint32_t(texts_.size());
        texts_.push_back(text);
    }
    it->flags = kSet;
    noteCell(ref->row, ref->column);
}

Sheet::Cell *Sheet::findCell(int row, int column)
{
    const Row *r = findRow(row);
    if (!r)
        return nullptr;
    std::size_t count;
    Cell *cells = const_cast<Cell *>(cellsOf(*r, count));
    Cell *found = std::lower_bound(cells, cells + count, column,
                                   [](const Cell &c, int col) { return c.column < col; });
    return found != cells + count && found->column == column ? found : nullptr;
}

namespace {

// The <f> element of a cell's XML: where it lies and its formula text.
struct FormulaElement {
    std::size_t begin = 0, end = 0;
    std::string text;
};

FormulaElement formulaIn(std::string_view cellXml)
{
    FormulaElement f;
    XmlScanner scanner(cellXml, true);
    bool inside = false;
    for (auto token = scanner.next(); token != XmlScanner::Token::Eof; token = scanner.next()) {
        if (token == XmlScanner::Token::Start && scanner.depth() == 2 &&
            scanner.localName() == "f") {
            f.begin = scanner.begin();
            inside = true;
        } else if (token == XmlScanner::Token::Text && inside) {
            scanner.appendText(f.text);
        } else if (token == XmlScanner::Token::End && scanner.depth() == 1 &&
                   scanner.localName() == "f") {
            f.end = scanner.end();
            inside = false;
        }
    }
    return f;
}

} // namespace

// The cell that holds a shared formula's text is being overwritten: the next cell of the group
// takes the formula over, moved to its place, so the others still have a formula to share.
void Sheet::handOverSharedFormula(std::uint32_t group, std::uint64_t master)
{
    const auto unpack = [](std::uint64_t k) {
        return std::pair<int, int>(int(k >> 16), int(k & 0xFFFF));
    };
    const Cell *old = findCell(unpack(master).first, unpack(master).second);
    std::vector<std::uint64_t> rest;
    for (const std::uint64_t member : sharedGroups_[group]) {
        const Cell *c = findCell(unpack(member).first, unpack(member).second);
        if (member != master && c && (c->flags & kHasFormula) && !(c->flags & kSet))
            rest.push_back(member);
    }
    if (!old || rest.empty())
        return;
    std::sort(rest.begin(), rest.end());
    const auto [row, column] = unpack(rest.front());
    const auto [oldRow, oldColumn] = unpack(master);
    int top = row, bottom = row, left = column, right = column;
    for (const std::uint64_t member : rest) {
        const auto [r, c] = unpack(member);
        top = std::min(top, r), bottom = std::max(bottom, r), left = std::min(left, c),
        right = std::max(right, c);
    }
    const auto earlier = rewrittenCells_.find(master); // it took the formula over itself
    const FormulaElement from =
        formulaIn(earlier != rewrittenCells_.end()
                      ? std::string_view(earlier->second)
                      : std::string_view(xml_).substr(old->rawBegin, old->rawEnd - old->rawBegin));
    editableCells(row); // the row is written anew
    const Cell *heir = findCell(row, column);
    const std::string heirXml = originalCellXml(*heir, row);
    const FormulaElement to = formulaIn(heirXml);
    std::string range = columnName(left) + std::to_string(top);
    if (bottom != top || right != left)
        range += ":" + columnName(right) + std::to_string(bottom);
    std::string cellXml = heirXml.substr(0, to.begin);
    cellXml += '<' + prefix_ + "f t=\"shared\" ref=\"" + range + "\" si=\"" +
               std::to_string(group) + "\">";
    appendEscapedText(cellXml, shiftFormula(from.text, row - oldRow, column - oldColumn), false);
    cellXml += "</" + prefix_ + "f>";
    cellXml += heirXml.substr(to.end);
    rewrittenCells_[rest.front()] = std::move(cellXml);
    sharedMasters_[rest.front()] = group;
}

int Sheet::appendRow(const std::vector<std::string> &texts)
{
    const int row = hasCells() ? maxRow_ + 1 : 1;
    if (row > kMaxRows)
        throw std::invalid_argument("the sheet has no room for another row");
    for (std::size_t i = 0; i < texts.size() && i < std::size_t(kMaxColumns); ++i)
        setCell(columnName(int(i) + 1) + std::to_string(row), texts[i]);
    return row;
}

void Sheet::freezePanes(const std::string &topLeftCell)
{
    const auto ref = parseCellRef(topLeftCell);
    if (!ref)
        throw std::invalid_argument("not a cell reference: " + topLeftCell);
    const SheetHead head{std::string_view(xml_).substr(0, sheetDataBegin_), rootName_,
                         sheetDataName_};
    freezeAt_ = panesFrozenAt(head, *ref) ? std::string() : topLeftCell;
}

bool Sheet::changed() const
{
    return rowsChanged_ || !freezeAt_.empty();
}

std::string Sheet::dimensionRef() const
{
    if (!hasCells())
        return "A1";
    const std::string first = columnName(minColumn_) + std::to_string(minRow_);
    const std::string last = columnName(maxColumn_) + std::to_string(maxRow_);
    return first == last ? first : first + ":" + last;
}

std::string Sheet::renderHead() const
{
    const SheetHead head{std::string_view(xml_).substr(0, sheetDataBegin_), rootName_,
                         sheetDataName_};
    std::optional<CellRef> freeze;
    if (!freezeAt_.empty())
        freeze = parseCellRef(freezeAt_);
    return editHead(head, freeze, dimensionRef());
}

namespace {

void appendTextCell(std::string &out, const std::string &prefix, const std::string &ref,
                    std::uint32_t style, const std::string &text)
{
    out += '<' + prefix + "c r=\"" + ref + '"';
    if (style)
        out += " s=\"" + std::to_string(style) + '"';
    out += " t=\"inlineStr\"><" + prefix + "is><" + prefix + 't';
    // Spreadsheets trim the ends of a text unless told not to.
    if (!text.empty() && (isBlank(text.front()) || isBlank(text.back())))
        out += " xml:space=\"preserve\"";
    out += '>';
    appendEscapedText(out, text);
    out += "</" + prefix + "t></" + prefix + "is></" + prefix + "c>";
}

} // namespace

std::string Sheet::originalCellXml(const Cell &cell, int row) const
{
    std::string xml = xml_.substr(cell.rawBegin, cell.rawEnd - cell.rawBegin);
    if (!(cell.flags & kHasRef)) // a cell in a row written anew names itself
        xml.insert(1 + prefix_.size() + 1,
                   " r=\"" + columnName(cell.column) + std::to_string(row) + '"');
    return xml;
}

void Sheet::renderRow(const Row &row, std::string &out) const
{
    out += '<' + prefix_ + "row r=\"" + std::to_string(row.number) + '"';
    if (row.fromFile) {
        XmlScanner tag(std::string_view(xml_).substr(row.rawBegin, row.startTagEnd - row.rawBegin),
                       true);
        tag.next();
        for (const auto &a : tag.attributes()) {
            if (a.name != "r" && a.name != "spans") { // spans may no longer hold
                out += ' ';
                out += a.quoted;
            }
        }
    }
    out += '>';
    std::size_t count;
    const Cell *cells = cellsOf(row, count);
    for (const Cell *c = cells; c != cells + count; ++c) {
        const auto rewritten = rewrittenCells_.find(key(row.number, c->column));
        if (c->flags & kSet)
            appendTextCell(out, prefix_, columnName(c->column) + std::to_string(row.number),
                           c->style, texts_[c->index]);
        else if (rewritten != rewrittenCells_.end())
            out += rewritten->second;
        else if (c->flags & kHasRef)
            out.append(xml_, c->rawBegin, c->rawEnd - c->rawBegin);
        else
            out += originalCellXml(*c, row.number);
    }
    out += "</" + prefix_ + "row>";
}

PartContents Sheet::render(std::deque<std::string> &storage) const
{
    PartContents part;
    const std::string_view xml(xml_);
    auto add = [&part, &xml](std::size_t begin, std::size_t end) {
        if (begin >= end)
            return;
        auto &pieces = part.pieces;
        // Runs of untouched rows are one contiguous piece of the original.
        if (!pieces.empty() && pieces.back().data() + pieces.back().size() == xml.data() + begin)
            pieces.back() =
                std::string_view(pieces.back().data(), pieces.back().size() + end - begin);
        else
            pieces.push_back(xml.substr(begin, end - begin));
    };
    auto addOwned = [&part, &storage](std::string text) {
        storage.push_back(std::move(text));
        part.pieces.push_back(storage.back());
    };
    addOwned(renderHead());
    if (sheetDataSelfClosing_)
        addOwned('<' + sheetDataName_ + '>');
    else
        add(sheetDataBegin_, sheetDataOpenEnd_);
    // What lies between the rows is copied only while rows_ follows the bytes: rows stored out
    // of order are each written once, from their own bytes, in ascending order.
    std::size_t cursor = sheetDataOpenEnd_; // end of the last original bytes written
    std::string generated;
    for (const Row &row : rows_) {
        const bool original = rowsInFileOrder_ && row.fromFile;
        if (original)
            add(cursor, row.rawBegin); // whatever lay between the rows
        if (row.overlay < 0 && row.fromFile) {
            add(row.rawBegin, row.rawEnd);
        } else {
            generated.clear();
            renderRow(row, generated);
            addOwned(generated);
        }
        if (original)
            cursor = row.rawEnd;
    }
    if (sheetDataSelfClosing_) {
        addOwned("</" + sheetDataName_ + '>');
        add(sheetDataEnd_, xml.size());
    } else {
        if (rowsInFileOrder_)
            add(cursor, sheetDataCloseBegin_);
        add(sheetDataCloseBegin_, xml.size());
    }
    return part;
}

} // namespace xlsx
