// Damaged and hostile workbooks: each is refused with a message that says what is wrong, and
// none crashes, hangs or inflates without bound.
#include "package_builder.h"
#include "xlsx/detail/zip_package.h"
#include "xlsx/workbook.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using testing_xlsx::buildWorkbook;
using testing_xlsx::Parts;

namespace {

std::string fixture(const std::string &name)
{
    std::ifstream in(std::string(std::getenv("CN_TEST_DATA")) + "/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The message of the error opening these bytes gives; empty when they open.
std::string openError(std::string bytes, const xlsx::ReadLimits &limits = {})
{
    try {
        xlsx::Workbook::open(std::move(bytes), limits);
    } catch (const std::runtime_error &e) {
        return e.what();
    }
    return {};
}

std::string withSheetData(const std::string &sheetData)
{
    Parts p;
    p.sheetData = sheetData;
    return buildWorkbook(p);
}

// Little-endian fields, as zip records hold them.
void putLe(std::string &out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += char(value >> (8 * i) & 0xFF);
}

// 42 bytes: a zip64 locator pointing far past the end, then a directory end that defers to it.
std::string zip64LocatorAlone()
{
    std::string b;
    putLe(b, 0x07064b50, 4), putLe(b, 0, 4), putLe(b, std::uint64_t(1) << 40, 8), putLe(b, 1, 4);
    putLe(b, 0x06054b50, 4), putLe(b, 0, 4), putLe(b, 0xFFFF, 2), putLe(b, 0xFFFF, 2);
    putLe(b, 0xFFFFFFFF, 4), putLe(b, 0xFFFFFFFF, 4), putLe(b, 0, 2);
    return b;
}

} // namespace

TEST(BadInput, EachFaultIsNamed)
{
    auto noWorkbook = xlsx::buildPackage({{"[Content_Types].xml", "<Types/>"}});
    const struct {
        const char *what;
        std::string bytes;
        const char *message;
    } cases[] = {
        {"empty file", "", "too short"},
        {"not a zip", std::string(4000, 'x'), "no zip directory"},
        {"zip64 locator alone", zip64LocatorAlone(), "broken zip64 directory"},
        {"no workbook part", noWorkbook, "lacks its part xl/workbook.xml"},
        {"unclosed cell", withSheetData("<row r=\"1\"><c r=\"A1\"></row>"), "does not match"},
        {"bad attribute", withSheetData("<row r=1/>"), "without quotes"},
        {"undefined entity",
         withSheetData("<row r=\"1\"><c r=\"A1\" t=\"str\"><v>&bomb;</v></c></row>"),
         "undefined entity"},
        {"row number", withSheetData("<row r=\"0\"/>"), "row numbered 0"},
        // An edit of row 2 or a row appended after it did not read back (a fuzzer's find).
        {"a row twice", withSheetData("<row r=\"2\"/><row r=\"1\"/><row r=\"2\"/>"),
         "two rows numbered 2"},
        {"cell name", withSheetData("<row r=\"1\"><c r=\"1A\"/></row>"), "cell named"},
        {"bomb", fixture("bomb.xlsx"), "zip bomb"},
        {"overlap", fixture("overlap.xlsx"), "overlap"},
        {"unsafe name", fixture("unsafe-name.xlsx"), "unsafe name: ../../outside.xml"},
    };
    for (const auto &c : cases) {
        const std::string message = openError(c.bytes);
        EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
    }
}

TEST(BadInput, DoctypesAreRefusedNeverExpanded)
{
    const std::string laughs =
        "<!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>";
    Parts p;
    std::string sheet = testing_xlsx::sheetXml(p);
    sheet.insert(sheet.find("<worksheet"), laughs);
    auto bytes = xlsx::buildPackage(
        {{"_rels/.rels", "<Relationships><Relationship Type=\"x/officeDocument\" "
                         "Target=\"xl/workbook.xml\"/></Relationships>"},
         {"xl/workbook.xml", "<workbook><sheets><sheet r:id=\"rId1\" "
                             "xmlns:r=\"r\"/></sheets></workbook>"},
         {"xl/_rels/workbook.xml.rels",
          "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" "
          "Target=\"worksheets/sheet1.xml\"/></Relationships>"},
         {"xl/worksheets/sheet1.xml", sheet}});
    EXPECT_NE(openError(bytes).find("DOCTYPE"), std::string::npos) << openError(bytes);

    auto inWorkbook = xlsx::buildPackage({{"xl/workbook.xml", laughs + "<workbook/>"}});
    EXPECT_NE(openError(inWorkbook).find("xl/workbook.xml: a DOCTYPE"), std::string::npos)
        << openError(inWorkbook);
}

TEST(BadInput, RelationshipsCannotLeaveThePackage)
{
    auto bytes = xlsx::buildPackage(
        {{"xl/workbook.xml",
          "<workbook xmlns:r=\"r\"><sheets><sheet r:id=\"rId1\"/></sheets></workbook>"},
         {"xl/_rels/workbook.xml.rels",
          "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" "
          "Target=\"../../../etc/passwd\"/></Relationships>"}});
    EXPECT_NE(openError(bytes).find("points outside the package"), std::string::npos)
        << openError(bytes);
}

TEST(BadInput, TheTotalInflatedIsBounded)
{
    xlsx::InflateLimits small;
    small.maxTotalBytes = 4000;
    xlsx::ZipReader zip(withSheetData(std::string(3000, ' ')), small);
    EXPECT_NO_THROW(zip.read("xl/worksheets/sheet1.xml"));
    EXPECT_THROW(zip.read("xl/worksheets/sheet1.xml"), xlsx::PackageError);
}

std::string repeated(const std::string &text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// What a workbook holds in memory is bounded, not only what it inflates to: a part read as a
// document tree beyond its size, and more rows, cells or shared texts than allowed, are
// refused, while the same files open under the usual limits.
TEST(BadInput, WhatReadingHoldsIsBounded)
{
    xlsx::ReadLimits small;
    small.inflate.maxTreePartBytes = 4000;
    small.maxItems = 100;
    Parts styles, cells, rows, texts;
    styles.styles = "<cellXfs>" + repeated("<xf numFmtId=\"0\"/>", 300) + "</cellXfs>";
    cells.sheetData = "<row r=\"1\">" + repeated("<c/>", 101) + "</row>";
    rows.sheetData = repeated("<row/>", 101);
    texts.sharedStrings = repeated("<si><t>x</t></si>", 101);
    const struct {
        const char *what;
        Parts parts;
        const char *message;
    } cases[] = {
        {"styles", styles, "xl/styles.xml inflates to far more"},
        {"cells", cells, "xl/worksheets/sheet1.xml: more than 100 rows and cells"},
        {"rows", rows, "xl/worksheets/sheet1.xml: more than 100 rows and cells"},
        {"shared texts", texts, "xl/sharedStrings.xml: more than 100 texts"},
    };
    for (const auto &c : cases) {
        const std::string bytes = buildWorkbook(c.parts);
        EXPECT_EQ(openError(bytes), "") << c.what;
        const std::string message = openError(bytes, small);
        EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
    }
}

// Every prefix and many one-byte corruptions of a real workbook: refused or read, never a crash.
TEST(BadInput, TruncatedAndCorruptedFilesNeverCrash)
{
    const std::string good = fixture("libreoffice.xlsx");
    ASSERT_TRUE(openError(good).empty());
    for (std::size_t cut = 0; cut < good.size(); cut += 37)
        EXPECT_FALSE(openError(good.substr(0, cut)).empty()) << cut;
    unsigned seed = 12345;
    for (int i = 0; i < 400; ++i) {
        std::string bad = good;
        seed = seed * 1103515245 + 12345;
        bad[(seed >> 8) % bad.size()] ^= char(1 + (seed >> 20) % 255);
        openError(bad); // any outcome but a crash
    }
}

// Corrupted XML inside a sound archive reaches the parsers: refused or read, never a crash.
TEST(BadInput, CorruptedPartsNeverCrash)
{
    xlsx::ZipReader zip(fixture("libreoffice.xlsx"));
    std::vector<std::pair<std::string, std::string>> parts;
    for (const auto &name : zip.names())
        parts.push_back({name, zip.read(name)});
    unsigned seed = 777;
    const char replacements[] = "<>&;\"'/=!?[] \x01\xff";
    for (int i = 0; i < 600; ++i) {
        auto bad = parts;
        auto &part = bad[(seed >> 4) % bad.size()].second;
        for (int k = 0; k < 3 && !part.empty(); ++k) {
            seed = seed * 1103515245 + 12345;
            part[(seed >> 8) % part.size()] =
                replacements[(seed >> 20) % (sizeof replacements - 1)];
        }
        std::unique_ptr<xlsx::Workbook> wb;
        try {
            wb = xlsx::Workbook::open(xlsx::buildPackage(bad));
        } catch (const std::runtime_error &) {
            continue;
        }
        // What opens, saves, and what it saves opens again.
        auto &ws = wb->activeSheet();
        for (int r = 1; r <= ws.maxRow(); ++r)
            ws.row(r);
        ws.setCell("B2", "x");
        ws.freezePanes("B2");
        EXPECT_NO_THROW(xlsx::Workbook::open(wb->save())) << i;
    }
}
