// What saving writes: texts that stay texts, frozen panes edited into the sheet view, edited
// rows that keep their other cells, and no stale calculation chain.
#include "package_builder.h"
#include "xlsx/detail/xml_parts.h"
#include "xlsx/detail/zip_package.h"
#include "xlsx/workbook.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

using testing_xlsx::buildWorkbook;
using testing_xlsx::Parts;

namespace {

const char *kSheet = "xl/worksheets/sheet1.xml";

std::string partOf(const std::string &package, const std::string &name)
{
    xlsx::ZipReader zip(package);
    return zip.has(name) ? zip.read(name) : std::string();
}

std::string savedSheet(const xlsx::Workbook &wb)
{
    const std::string xml = partOf(wb.save(), kSheet);
    xlsx::parseXmlPart(xml, kSheet); // well-formed
    return xml;
}

bool contains(const std::string &haystack, const std::string &needle)
{
    return haystack.find(needle) != std::string::npos;
}

} // namespace

TEST(Writing, TextsComeBackAsTheyWereSetAndStayText)
{
    const std::string texts[] = {"=SUM(A1:A3)",
                                 "a\x01"
                                 "b\x1f",
                                 "tab\tline\nreturn\r",
                                 "_x0041_",
                                 "x_x005F_y",
                                 "<&>\"'",
                                 " padded ",
                                 "",
                                 "中文",
                                 "\xEF\xBF\xBF",
                                 "+1",
                                 "0012"};
    auto wb = xlsx::Workbook::create();
    int row = 1;
    for (const auto &text : texts)
        wb->activeSheet().setCell("C" + std::to_string(row++), text);
    const std::string xml = savedSheet(*wb);
    EXPECT_TRUE(contains(xml, "_x0001_b_x001F_")) << xml;
    EXPECT_TRUE(contains(xml, "_x005F_x0041_")) << xml;
    EXPECT_FALSE(contains(xml, "<f>"));
    auto again = xlsx::Workbook::open(wb->save());
    row = 1;
    for (const auto &text : texts) {
        const auto v = again->activeSheet().cell(row++, 3);
        EXPECT_TRUE(v.isText()) << text;
        EXPECT_EQ(v.text, text);
    }
    EXPECT_EQ(again->activeSheet().maxRow(), int(std::size(texts)));
}

TEST(Writing, AnEditedRowKeepsItsOtherCellsAndStyles)
{
    Parts p;
    p.sheetData =
        "<row r=\"1\" spans=\"1:3\" ht=\"30\" customHeight=\"1\"><c r=\"A1\" s=\"2\"><v>1</v></c>"
        "<c s=\"5\" t=\"str\"><f>\"k\"</f><v>k</v></c><c r=\"D1\" s=\"7\" "
        "t=\"b\"><v>0</v></c></row>"
        "\n<row r=\"2\"><c r=\"A2\"><v>2</v></c></row>\n";
    auto wb = xlsx::Workbook::open(buildWorkbook(p));
    auto &ws = wb->activeSheet();
    ws.setCell("D1", "新");
    ws.setCell("C1", "c");
    const std::string xml = savedSheet(*wb);
    EXPECT_TRUE(
        contains(xml, "<row r=\"1\" ht=\"30\" customHeight=\"1\"><c r=\"A1\" s=\"2\"><v>1</v></c>"
                      "<c r=\"B1\" s=\"5\" t=\"str\"><f>\"k\"</f><v>k</v></c>"
                      "<c r=\"C1\" t=\"inlineStr\"><is><t>c</t></is></c>"
                      "<c r=\"D1\" s=\"7\" t=\"inlineStr\"><is><t>新</t></is></c></row>"
                      "\n<row r=\"2\"><c r=\"A2\"><v>2</v></c></row>\n"))
        << xml;
}

// Rows stored out of order are written once each, in ascending order, whether the save only
// freezes the panes or also edits a row and appends one.
TEST(Writing, RowsStoredOutOfOrderAreWrittenOnceInAscendingOrder)
{
    Parts p;
    p.sheetData = "<row r=\"3\"><c r=\"A3\"><v>3</v></c></row>\n"
                  "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                  "<row r=\"2\"><c r=\"A2\"><v>2</v></c><c r=\"B2\"><v>22</v></c></row>\n";
    for (const bool edit : {false, true}) {
        auto wb = xlsx::Workbook::open(buildWorkbook(p));
        auto &ws = wb->activeSheet();
        ws.freezePanes("B2");
        if (edit) {
            ws.setCell("C2", "x");
            ws.appendRow({"4"});
        }
        const std::string xml = savedSheet(*wb);
        std::vector<int> written;
        for (auto at = xml.find("<row r=\""); at != std::string::npos;
             at = xml.find("<row r=\"", at + 1))
            written.push_back(std::atoi(xml.c_str() + at + 8));
        std::vector<int> expected = {1, 2, 3};
        if (edit)
            expected.push_back(4);
        EXPECT_EQ(written, expected) << xml;

        auto again = xlsx::Workbook::open(wb->save());
        const auto &sheet = again->activeSheet();
        for (int r = 1; r <= 3; ++r)
            EXPECT_EQ(sheet.cell(r, 1).displayText(), std::to_string(r)) << xml;
        EXPECT_EQ(sheet.cell(2, 2).displayText(), "22");
        EXPECT_EQ(sheet.cell(2, 3).text, edit ? "x" : "");
        EXPECT_EQ(sheet.maxRow(), edit ? 4 : 3);
    }
}

TEST(Writing, PanesAreFrozenInTheExistingViewKeepingItsSettings)
{
    Parts p;
    p.sheetHead =
        "<dimension ref=\"A1\"/><sheetViews><sheetView showGridLines=\"0\" zoomScale=\"150\" "
        "workbookViewId=\"0\"><pane ySplit=\"3\" topLeftCell=\"A4\" activePane=\"bottomLeft\" "
        "state=\"frozen\"/><selection pane=\"bottomLeft\" activeCell=\"C5\" sqref=\"C5\"/>"
        "</sheetView></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>";
    p.sheetData = "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"C4\"><v>1</v></c></row>";
    auto wb = xlsx::Workbook::open(buildWorkbook(p));
    wb->activeSheet().freezePanes("B2");
    const std::string xml = savedSheet(*wb);
    EXPECT_TRUE(
        contains(xml, "<dimension ref=\"A1:C1\"/><sheetViews><sheetView showGridLines=\"0\" "
                      "zoomScale=\"150\" workbookViewId=\"0\"><pane xSplit=\"1\" ySplit=\"1\" "
                      "topLeftCell=\"B2\" activePane=\"bottomRight\" state=\"frozen\"/>"
                      "<selection pane=\"topRight\" activeCell=\"B1\" sqref=\"B1\"/>"
                      "<selection pane=\"bottomLeft\" activeCell=\"A2\" sqref=\"A2\"/>"
                      "<selection pane=\"bottomRight\" activeCell=\"B2\" sqref=\"B2\"/></sheetView>"
                      "</sheetViews><sheetFormatPr"))
        << xml;

    // Already frozen there: nothing to write, the package comes back byte for byte.
    const std::string saved = wb->save();
    auto reopened = xlsx::Workbook::open(saved);
    reopened->activeSheet().freezePanes("B2");
    EXPECT_EQ(reopened->save(), saved);
}

TEST(Writing, ASheetWithoutViewsGetsOneInItsPlace)
{
    Parts p;
    p.sheetHead =
        "<sheetPr/><dimension ref=\"A1\"/><cols><col min=\"1\" max=\"1\" width=\"9\"/></cols>";
    auto wb = xlsx::Workbook::open(buildWorkbook(p));
    wb->activeSheet().freezePanes("B2");
    const std::string xml = savedSheet(*wb);
    EXPECT_TRUE(
        contains(xml, "<dimension ref=\"A1\"/><sheetViews><sheetView workbookViewId=\"0\"><pane "))
        << xml;
    EXPECT_TRUE(contains(xml, "</sheetViews><cols>")) << xml;
}

TEST(Writing, PrefixedSheetsStayPrefixed)
{
    const std::string sheet =
        "<x:worksheet "
        "xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData>"
        "<x:row r=\"1\"><x:c r=\"A1\" "
        "t=\"inlineStr\"><x:is><x:t>k</x:t></x:is></x:c></x:row></x:sheetData>"
        "</x:worksheet>";
    Parts p;
    p.extra = {{"xl/worksheets/sheet1.xml", sheet}};
    std::string bytes = buildWorkbook(p);
    auto wb = xlsx::Workbook::open(bytes);
    EXPECT_EQ(wb->activeSheet().cell(1, 1).text, "k");
    wb->activeSheet().setCell("B1", "v");
    wb->activeSheet().freezePanes("B2");
    const std::string xml = savedSheet(*wb);
    EXPECT_TRUE(
        contains(xml, "<x:c r=\"B1\" t=\"inlineStr\"><x:is><x:t>v</x:t></x:is></x:c></x:row>"))
        << xml;
    EXPECT_TRUE(contains(xml, "<x:sheetViews><x:sheetView workbookViewId=\"0\"><x:pane ")) << xml;
}

TEST(Writing, ReplacedFormulasLeaveTheCalculationChain)
{
    Parts p;
    p.sheetData =
        "<row r=\"1\"><c r=\"A1\"><f>1+1</f><v>2</v></c><c r=\"B1\"><f>A1*2</f><v>4</v></c></row>";
    p.extra = {{"xl/calcChain.xml",
                std::string("<calcChain xmlns=\"") + testing_xlsx::kMain +
                    "\"><c r=\"A1\" i=\"1\"/><c r=\"B1\"/><c r=\"A1\" i=\"2\"/></calcChain>"}};
    const std::string original = buildWorkbook(p);

    auto wb = xlsx::Workbook::open(original);
    wb->activeSheet().setCell("A1", "text");
    std::string saved = wb->save();
    EXPECT_TRUE(
        contains(partOf(saved, "xl/calcChain.xml"), "<c r=\"B1\" i=\"1\"/><c r=\"A1\" i=\"2\"/>"))
        << partOf(saved, "xl/calcChain.xml");

    // With the chain's last entry for this sheet gone and the other sheet's entry too, the part
    // goes.
    p.extra = {{"xl/calcChain.xml", std::string("<calcChain xmlns=\"") + testing_xlsx::kMain +
                                        "\"><c r=\"A1\" i=\"1\"/><c r=\"B1\"/></calcChain>"}};
    wb = xlsx::Workbook::open(buildWorkbook(p));
    wb->activeSheet().setCell("A1", "x");
    wb->activeSheet().setCell("B1", "y");
    saved = wb->save();
    xlsx::ZipReader zip(saved);
    EXPECT_FALSE(zip.has("xl/calcChain.xml"));
    EXPECT_FALSE(contains(zip.read("xl/_rels/workbook.xml.rels"), "calcChain"));
    EXPECT_FALSE(contains(zip.read("[Content_Types].xml"), "calcChain"));
    EXPECT_NO_THROW(xlsx::Workbook::open(saved));
}

TEST(Writing, ASharedFormulaPassesToTheNextCellWhenItsHolderIsOverwritten)
{
    Parts p;
    p.sheetData = "<row r=\"2\"><c r=\"C2\"><f t=\"shared\" ref=\"C2:C4\" "
                  "si=\"0\">A2*2+$B$1&amp;\"A2\"</f><v>1</v></c></row>"
                  "<row r=\"3\"><c r=\"C3\"><f t=\"shared\" si=\"0\"/><v>2</v></c></row>"
                  "<row r=\"4\"><c r=\"C4\"><f t=\"shared\" si=\"0\"/><v>3</v></c></row>";
    auto wb = xlsx::Workbook::open(buildWorkbook(p));
    wb->activeSheet().setCell("C2", "text");
    std::string xml = savedSheet(*wb);
    EXPECT_TRUE(contains(
        xml, "<c r=\"C3\"><f t=\"shared\" ref=\"C3:C4\" si=\"0\">A3*2+$B$1&amp;&quot;A2&quot;</f>"
             "<v>2</v></c>"))
        << xml;
    EXPECT_TRUE(
        contains(xml, "<row r=\"4\"><c r=\"C4\"><f t=\"shared\" si=\"0\"/><v>3</v></c></row>"))
        << xml;
    EXPECT_EQ(wb->activeSheet().cell(3, 3).displayText(), "2");

    // And on again when the new holder goes too; the last cell of a group just ends it.
    wb->activeSheet().setCell("C3", "more");
    xml = savedSheet(*wb);
    EXPECT_TRUE(contains(
        xml, "<c r=\"C4\"><f t=\"shared\" ref=\"C4\" si=\"0\">A4*2+$B$1&amp;&quot;A2&quot;</f>"))
        << xml;
    wb->activeSheet().setCell("C4", "last");
    EXPECT_FALSE(contains(savedSheet(*wb), "<f"));
}
