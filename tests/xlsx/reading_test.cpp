#include "package_builder.h"
#include "xlsx/workbook.h"

#include <gtest/gtest.h>

using testing_xlsx::buildWorkbook;
using testing_xlsx::Parts;
using Kind = xlsx::CellValue::Kind;

namespace {

// Styles: 0 general, 1 built-in date (14), 2 custom date, 3 custom non-date with letters in
// quotes, 4 Chinese built-in date id 31 without a numFmt, 5 elapsed time, 6 locale group + date.
const char *kStyles =
    "<numFmts count=\"4\"><numFmt numFmtId=\"164\" formatCode=\"yyyy/mm/dd\\ hh:mm\"/>"
    "<numFmt numFmtId=\"165\" formatCode=\"0.00&quot; days&quot;;[Red]yyyy\"/>"
    "<numFmt numFmtId=\"166\" formatCode=\"[h]:mm\"/>"
    "<numFmt numFmtId=\"167\" formatCode=\"[$-804]General\"/></numFmts>"
    "<cellXfs count=\"8\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf "
    "numFmtId=\"165\"/>"
    "<xf numFmtId=\"31\"/><xf numFmtId=\"166\"/><xf numFmtId=\"167\"/><xf "
    "numFmtId=\"57\"/></cellXfs>";

xlsx::CellValue readOne(const std::string &cellXml, const std::string &workbookPr = "")
{
    Parts p;
    p.sheetData = "<row r=\"1\">" + cellXml + "</row>";
    p.sharedStrings =
        "<si><t>plain</t></si><si><r><t>ri</t></r><r><rPr><b/></rPr><t>ch</t></r>"
        "<rPh sb=\"0\" eb=\"1\"><t>ignored</t></rPh></si><si><t>a_x000D_b_x005F_x0041_</t></si>";
    p.styles = kStyles;
    p.workbookPr = workbookPr;
    auto wb = xlsx::Workbook::open(buildWorkbook(p));
    return wb->activeSheet().cell(1, 1);
}

} // namespace

TEST(Reading, EveryCellKindShowsItsText)
{
    struct Case {
        const char *xml;
        Kind kind;
        const char *shown;
    } cases[] = {
        {"<c r=\"A1\" t=\"s\"><v>0</v></c>", Kind::Text, "plain"},
        {"<c r=\"A1\" t=\"s\"><v>1</v></c>", Kind::Text, "rich"},
        {"<c r=\"A1\" t=\"s\"><v>2</v></c>", Kind::Text, "a\rb_x0041_"},
        {"<c r=\"A1\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> in &amp; line </t></is></c>",
         Kind::Text, " in & line "},
        {"<c r=\"A1\" t=\"inlineStr\"><is><r><t>a</t></r><r><t>b</t></r></is></c>", Kind::Text,
         "ab"},
        {"<c r=\"A1\"><v>1383838438</v></c>", Kind::Number, "1383838438"},
        {"<c r=\"A1\"><v>0.1</v></c>", Kind::Number, "0.1"},
        {"<c r=\"A1\" t=\"n\"><v>-2.5E-3</v></c>", Kind::Number, "-0.0025"},
        {"<c r=\"A1\"><v>5.0</v></c>", Kind::Number, "5"},
        {"<c r=\"A1\"><v>0.33333333333333331</v></c>", Kind::Number, "0.3333333333333333"},
        {"<c r=\"A1\"><v>1E+20</v></c>", Kind::Number, "100000000000000000000"},
        {"<c r=\"A1\"><v>1.5E+300</v></c>", Kind::Number, "1.5e+300"},
        {"<c r=\"A1\" t=\"b\"><v>1</v></c>", Kind::Boolean, "True"},
        {"<c r=\"A1\" t=\"b\"><v>0</v></c>", Kind::Boolean, "False"},
        {"<c r=\"A1\" t=\"e\"><v>#N/A</v></c>", Kind::Error, "#N/A"},
        {"<c r=\"A1\" t=\"str\"><f>A2&amp;\"x\"</f><v>=not a formula</v></c>", Kind::Text,
         "=not a formula"},
        {"<c r=\"A1\"><f>1+1</f><v>2</v></c>", Kind::Number, "2"},
        {"<c r=\"A1\" t=\"b\"><f>TRUE()</f><v>1</v></c>", Kind::Boolean, "True"},
        {"<c r=\"A1\"><f>1/0</f></c>", Kind::Empty, ""},
        {"<c r=\"A1\" s=\"3\"/>", Kind::Empty, ""},
        {"<c r=\"A1\" t=\"d\"><v>2024-05-06T07:08:09Z</v></c>", Kind::DateTime,
         "2024-05-06 07:08:09"},
        {"<c r=\"A1\" s=\"1\"><v>45418</v></c>", Kind::DateTime, "2024-05-06 00:00:00"},
        {"<c r=\"A1\" s=\"2\"><v>45418.75</v></c>", Kind::DateTime, "2024-05-06 18:00:00"},
        {"<c r=\"A1\" s=\"4\"><v>45418</v></c>", Kind::DateTime, "2024-05-06 00:00:00"},
        {"<c r=\"A1\" s=\"7\"><v>45418</v></c>", Kind::DateTime, "2024-05-06 00:00:00"},
        {"<c r=\"A1\" s=\"5\"><v>0.5</v></c>", Kind::DateTime, "12:00:00"},
        {"<c r=\"A1\" s=\"3\"><v>45418</v></c>", Kind::Number, "45418"},
        {"<c r=\"A1\" s=\"6\"><v>45418</v></c>", Kind::Number, "45418"},
        // The 1900 system's phantom leap day and its neighbours.
        {"<c r=\"A1\" s=\"1\"><v>59</v></c>", Kind::DateTime, "1900-02-28 00:00:00"},
        {"<c r=\"A1\" s=\"1\"><v>60</v></c>", Kind::DateTime, "1900-02-29 00:00:00"},
        {"<c r=\"A1\" s=\"1\"><v>61</v></c>", Kind::DateTime, "1900-03-01 00:00:00"},
        {"<c r=\"A1\" s=\"1\"><v>1</v></c>", Kind::DateTime, "1900-01-01 00:00:00"},
        {"<c r=\"A1\" s=\"1\"><v>45418.99999999</v></c>", Kind::DateTime, "2024-05-07 00:00:00"},
        {"<c r=\"A1\" s=\"1\"><v>-1</v></c>", Kind::Number, "-1"},
    };
    for (const auto &c : cases) {
        const auto v = readOne(c.xml);
        EXPECT_EQ(v.kind, c.kind) << c.xml;
        EXPECT_EQ(v.displayText(), c.shown) << c.xml;
    }
}

TEST(Reading, The1904SystemCountsFrom1904)
{
    EXPECT_EQ(readOne("<c r=\"A1\" s=\"1\"><v>43956</v></c>", "date1904=\"1\"").displayText(),
              "2024-05-06 00:00:00");
    EXPECT_EQ(readOne("<c r=\"A1\" s=\"1\"><v>1.5</v></c>", "date1904=\"true\"").displayText(),
              "1904-01-02 12:00:00");
}

TEST(Reading, ExtentComesFromTheCellsNotTheRecordedDimension)
{
    Parts p;
    p.sheetHead = "<dimension ref=\"A1:B2\"/>";
    // Cells without references follow the one before; a row without a number follows too.
    p.sheetData =
        "<row r=\"2\"><c r=\"C2\" t=\"inlineStr\"><is><t>x</t></is></c><c><v>7</v></c></row>"
        "<row><c r=\"A3\"><v>1</v></c></row><row r=\"9\" ht=\"30\" customHeight=\"1\"/>";
    auto wb = xlsx::Workbook::open(buildWorkbook(p));
    const auto &ws = wb->activeSheet();
    EXPECT_EQ(ws.maxRow(), 3);
    EXPECT_EQ(ws.maxColumn(), 4);
    EXPECT_EQ(ws.cell(2, 4).displayText(), "7");
    EXPECT_EQ(ws.cell(3, 1).displayText(), "1");
    const auto row = ws.row(2);
    ASSERT_EQ(row.size(), 4u);
    EXPECT_EQ(row[0].kind, Kind::Empty);
    EXPECT_EQ(row[2].displayText(), "x");
}

TEST(Reading, AnEmptySheetHasExtentOneAndNoCells)
{
    auto wb = xlsx::Workbook::create();
    const auto &ws = wb->activeSheet();
    EXPECT_FALSE(ws.hasCells());
    EXPECT_EQ(ws.maxRow(), 1);
    EXPECT_EQ(ws.maxColumn(), 1);
    EXPECT_EQ(ws.cell(1, 1).kind, Kind::Empty);
}
