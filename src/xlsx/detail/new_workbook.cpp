#include "xlsx/detail/new_workbook.h"

#include "xlsx/detail/zip_package.h"

#include <vector>

namespace xlsx {

namespace {

const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const std::string kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const std::string kPackageRels = "http://schemas.openxmlformats.org/package/2006/relationships";

std::string countOf(const std::string &elements, const char *tag)
{
    std::size_t n = 0;
    for (auto at = elements.find(tag); at != std::string::npos; at = elements.find(tag, at + 1))
        ++n;
    return std::to_string(n);
}

std::string override(const std::string &part, const std::string &type)
{
    return "<Override PartName=\"/" + part +
           "\" ContentType=\"application/vnd.openxmlformats-officedocument." + type + "+xml\"/>";
}

std::string relationship(int id, const std::string &type, const std::string &target)
{
    return "<Relationship Id=\"rId" + std::to_string(id) + "\" Type=\"" + kRel + "/" + type +
           "\" Target=\"" + target + "\"/>";
}

} // namespace

std::string buildNewWorkbook(const NewWorkbook &book)
{
    const bool strings = !book.sharedStrings.empty();
    std::string types =
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package."
        "relationships+xml\"/><Default Extension=\"xml\" ContentType=\"application/xml\"/>" +
        override("xl/workbook.xml", "spreadsheetml.sheet.main") +
        override("xl/worksheets/sheet1.xml", "spreadsheetml.worksheet") +
        override("xl/styles.xml", "spreadsheetml.styles");
    std::string rels = relationship(1, "worksheet", "worksheets/sheet1.xml") +
                       relationship(2, "styles", "styles.xml");
    std::vector<std::pair<std::string, std::string>> parts;
    if (strings) {
        types += override("xl/sharedStrings.xml", "spreadsheetml.sharedStrings");
        rels += relationship(3, "sharedStrings", "sharedStrings.xml");
    }
    parts.push_back({"[Content_Types].xml", kDeclaration + types + "</Types>"});
    parts.push_back({"_rels/.rels", kDeclaration + "<Relationships xmlns=\"" + kPackageRels +
                                        "\">" +
                                        relationship(1, "officeDocument", "xl/workbook.xml") +
                                        "</Relationships>"});
    parts.push_back({"xl/workbook.xml",
                     kDeclaration + "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel +
                         "\"><bookViews><workbookView activeTab=\"0\"/></bookViews><sheets>"
                         "<sheet name=\"" +
                         book.sheetName + "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"});
    parts.push_back({"xl/_rels/workbook.xml.rels", kDeclaration + "<Relationships xmlns=\"" +
                                                       kPackageRels + "\">" + rels +
                                                       "</Relationships>"});
    const std::string xfs =
        "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>" + book.cellXfs;
    parts.push_back(
        {"xl/styles.xml",
         kDeclaration + "<styleSheet xmlns=\"" + kMain + "\">" +
             (book.numFmts.empty() ? ""
                                   : "<numFmts count=\"" + countOf(book.numFmts, "<numFmt ") +
                                         "\">" + book.numFmts + "</numFmts>") +
             "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family "
             "val=\"2\"/></font></fonts>"
             "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
             "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
             "<borders "
             "count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
             "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
             "borderId=\"0\"/></cellStyleXfs>"
             "<cellXfs count=\"" +
             countOf(xfs, "<xf ") + "\">" + xfs +
             "</cellXfs>"
             "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" "
             "builtinId=\"0\"/></cellStyles></styleSheet>"});
    parts.push_back(
        {"xl/worksheets/sheet1.xml",
         kDeclaration + "<worksheet xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel +
             "\"><dimension ref=\"" + book.dimension +
             "\"/><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/>"
             "</sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>" +
             (book.sheetData.empty() ? "<sheetData/>"
                                     : "<sheetData>" + book.sheetData + "</sheetData>") +
             "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
             "footer=\"0.3\"/></worksheet>"});
    if (strings) {
        const std::string count = countOf(book.sharedStrings, "<si>");
        parts.push_back({"xl/sharedStrings.xml",
                         kDeclaration + "<sst xmlns=\"" + kMain + "\" count=\"" + count +
                             "\" uniqueCount=\"" + count + "\">" + book.sharedStrings + "</sst>"});
    }
    return buildPackage(parts);
}

} // namespace xlsx
