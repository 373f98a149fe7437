// Writes a customer workbook for bench_workbook: a label row and ROWS contacts of 10 columns
// holding texts (shared strings), numbers, dates and truth values, laid out as Excel writes
// them. Usage: make_bench_workbook OUT [ROWS=100000]
#include "xlsx/cell_ref.h"
#include "xlsx/detail/new_workbook.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

void addStrings(xlsx::NewWorkbook &book, int rows)
{
    auto item = [&](const std::string &text) {
        book.sharedStrings += "<si><t>" + text + "</t></si>";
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
}

void addRows(xlsx::NewWorkbook &book, int rows)
{
    std::string &xml = book.sheetData;
    xml += "<row r=\"1\" spans=\"1:10\">";
    for (int c = 0; c < 10; ++c)
        xml += "<c r=\"" + xlsx::columnName(c + 1) + "1\" t=\"s\"><v>" + std::to_string(c) +
               "</v></c>";
    xml += "</row>";
    const int surnames = 10 + 3 * rows;
    for (int r = 0; r < rows; ++r) {
        const std::string n = std::to_string(r + 2);
        auto cell = [&](const char *col, const char *attrs, const std::string &v) {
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
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT [ROWS]\n", argv[0]);
        return 2;
    }
    const int rows = argc > 2 ? std::atoi(argv[2]) : 100000;
    xlsx::NewWorkbook book;
    book.sheetName = "客户";
    book.dimension = "A1:J" + std::to_string(rows + 1);
    book.numFmts = "<numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd hh:mm\"/>";
    book.cellXfs = "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
                   "applyNumberFormat=\"1\"/>";
    addStrings(book, rows);
    addRows(book, rows);
    const std::string bytes = xlsx::buildNewWorkbook(book);
    std::ofstream(argv[1], std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return 0;
}
