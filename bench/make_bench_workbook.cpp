// Writes a customer workbook for bench_workbook: a label row and ROWS contacts of 10 columns
// holding texts (shared strings), numbers, dates and truth values, laid out as Excel writes
// them. Usage: make_bench_workbook OUT [ROWS=100000]
#include "xlsx/cell_ref.h"
#include "xlsx/zip_package.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

const char *kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char *kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

std::string sharedStrings(int rows, int &count)
{
    std::string sst;
    auto item = [&](const std::string &text) {
        sst += "<si><t>" + text + "</t></si>";
        ++count;
    };
    for (const char *label :
         {"微信", "姓", "名", "职位", "手机号", "生日", "评分", "VIP", "留言", "家庭住址"})
        item(label);
    for (int r = 0; r < rows; ++r) {
        item("wx_customer_" + std::to_string(r));
        item("客户留言 第" + std::to_string(r) + "条：下周回访");
        item("北京市朝阳区建国路" + std::to_string(r % 977) + "号");
    }
    for (const char *surname : {"张", "王", "李", "赵", "刘", "陈", "杨", "黄"})
        item(surname);
    return std::string("<sst xmlns=\"") + kMain + "\" count=\"" + std::to_string(count) +
           "\" uniqueCount=\"" + std::to_string(count) + "\">" + sst + "</sst>";
}

std::string sheet(int rows)
{
    std::string xml =
        std::string(
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"") +
        kMain + "\" xmlns:r=\"" + kRel + "\"><dimension ref=\"A1:J" + std::to_string(rows + 1) +
        "\"/><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
        "<sheetFormatPr defaultRowHeight=\"15\"/><cols><col min=\"1\" max=\"1\" width=\"24\" "
        "customWidth=\"1\"/></cols><sheetData>";
    xml += "<row r=\"1\" spans=\"1:10\">";
    for (int c = 0; c < 10; ++c)
        xml += "<c r=\"" + xlsx::columnName(c + 1) + "1\" t=\"s\"><v>" + std::to_string(c) +
               "</v></c>";
    xml += "</row>";
    const int surnames = 10 + 3 * rows;
    for (int r = 0; r < rows; ++r) {
        const std::string n = std::to_string(r + 2);
        auto cell = [&](const char *col, const std::string &attrs, const std::string &v) {
            xml += std::string("<c r=\"") + col + n + "\"" + attrs + "><v>" + v + "</v></c>";
        };
        xml += "<row r=\"" + n + "\" spans=\"1:10\">";
        cell("A", " t=\"s\"", std::to_string(10 + 3 * r));
        cell("B", " t=\"s\"", std::to_string(surnames + r % 8));
        cell("C", " t=\"s\"", std::to_string(surnames + (r * 7) % 8));
        cell("D", "", std::to_string(r % 12));
        cell("E", "", std::to_string(13800000000LL + r * 7919LL));
        cell("F", " s=\"1\"", std::to_string(30000 + r % 15000) + ".25");
        cell("G", "", std::to_string((r % 100) / 10.0).substr(0, 3));
        cell("H", " t=\"b\"", r % 3 ? "1" : "0");
        cell("I", " t=\"s\"", std::to_string(11 + 3 * r));
        cell("J", " t=\"s\"", std::to_string(12 + 3 * r));
        xml += "</row>";
    }
    return xml + "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
                 "header=\"0.3\" footer=\"0.3\"/></worksheet>";
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT [ROWS]\n", argv[0]);
        return 2;
    }
    const int rows = argc > 2 ? std::atoi(argv[2]) : 100000;
    int count = 0;
    const std::string rel = std::string(kRel) + "/";
    const std::string ct = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    const std::string bytes = xlsx::buildPackage({
        {"[Content_Types].xml",
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" "
         "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" +
             ct +
             "sheet.main+xml\"/>"
             "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"" +
             ct +
             "worksheet+xml\"/>"
             "<Override PartName=\"/xl/styles.xml\" ContentType=\"" +
             ct +
             "styles+xml\"/>"
             "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"" +
             ct + "sharedStrings+xml\"/></Types>"},
        {"_rels/.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" +
             rel + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml",
         std::string("<workbook xmlns=\"") + kMain + "\" xmlns:r=\"" + kRel +
             "\"><sheets><sheet name=\"客户\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" +
             rel +
             "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
             "<Relationship Id=\"rId2\" Type=\"" +
             rel +
             "styles\" Target=\"styles.xml\"/>"
             "<Relationship Id=\"rId3\" Type=\"" +
             rel + "sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
        {"xl/styles.xml",
         std::string("<styleSheet xmlns=\"") + kMain +
             "\"><numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd "
             "hh:mm\"/></numFmts>"
             "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
             "<fills count=\"2\"><fill><patternFill "
             "patternType=\"none\"/></fill><fill><patternFill "
             "patternType=\"gray125\"/></fill></fills>"
             "<borders "
             "count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
             "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
             "borderId=\"0\"/></cellStyleXfs>"
             "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" "
             "xfId=\"0\"/>"
             "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
             "applyNumberFormat=\"1\"/></cellXfs>"
             "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" "
             "builtinId=\"0\"/></cellStyles></styleSheet>"},
        {"xl/worksheets/sheet1.xml", sheet(rows)},
        {"xl/sharedStrings.xml", sharedStrings(rows, count)},
    });
    std::ofstream(argv[1], std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return 0;
}
