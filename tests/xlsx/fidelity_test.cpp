// Round trips of workbooks that openpyxl and LibreOffice made: the values read, and after an
// edit and a save, every untouched part byte for byte, and the real producers reading it back.
#include "codes/records/xlsxCaoZuo.h"
#include "xlsx/detail/zip_package.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

std::string readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

QString fixture(const char *name)
{
    return QDir(qEnvironmentVariable("CN_TEST_DATA")).filePath(name);
}

// Runs a tool; returns its standard output, failing the test when it fails.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(120000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The first sheet as LibreOffice reads it, in UTF-8 CSV (with a profile of the test's own, so
// tests may run side by side).
QString libreOfficeCsv(const QTemporaryDir &dir, const QString &workbook)
{
    run("/usr/bin/soffice",
        {"--headless", "-env:UserInstallation=file://" + dir.filePath("lo-profile"), "--convert-to",
         "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir", dir.path(), workbook});
    return QString::fromStdString(
        readFile(dir.filePath(QFileInfo(workbook).completeBaseName() + ".csv")));
}

// openpyxl's view of the saved workbook: everything the edit must not have disturbed.
const char *kOpenpyxlCheck = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
assert wb.active.title == "客户", wb.active.title
assert ws["B2"].value == "王", ws["B2"].value
assert ws["B2"].fill.fgColor.rgb.endswith("FFFF00"), ws["B2"].fill.fgColor.rgb
assert ws["A1"].font.b and ws["A1"].value == "微信"
assert ws["F2"].value == 1383838438 and ws["F3"].value == 0.1
assert str(ws["G2"].value) == "2024-05-06 00:00:00", ws["G2"].value
assert ws["A5"].value == "wx_new" and ws["E5"].value == "=1+1" and ws["E5"].data_type == "s"
assert ws.freeze_panes == "B2", ws.freeze_panes
assert [str(r) for r in ws.merged_cells.ranges] == ["I1:J2"]
assert ws.column_dimensions["A"].width == 30
assert ws.row_dimensions[2].height in (40, 39.75)
assert ws["B2"].comment is not None and "老客户" in ws["B2"].comment.text
assert len(ws.data_validations.dataValidation) == 1
assert len(list(ws.conditional_formatting)) == 1
assert wb["其他"]["A1"].value == "别动我" and wb["其他"]["B1"].value == 42
assert "客户名" in wb.defined_names
print("ok")
)";

class Fidelity : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(dir.filePath("datas"));
        path = dir.filePath("datas/客户信息.xlsx");
        ASSERT_TRUE(QFile::copy(fixture(GetParam()), path));
    }
    QTemporaryDir dir;
    QString path;
};

} // namespace

TEST_P(Fidelity, ReadsTheValuesAsTheNotesTableShowsThem)
{
    KeHuGuanLi book(path);
    // LibreOffice writes the merged cell's empty J1 as well.
    EXPECT_EQ(book.getLabel().mid(0, 9),
              (QStringList{"微信", "姓", "名", "", "职位", "手机号", "生日", "VIP", "合并"}));
    EXPECT_EQ(book.getRow(), 4);
    const std::vector<std::pair<const char *, std::string>> expected = {
        {"A2", "wx_zhang"},
        {"F2", "1383838438"},
        {"G2", "2024-05-06 00:00:00"},
        {"H2", "True"},
        {"E3", "=not a formula"},
        {"F3", "0.1"},
        {"G3", "1990-01-02 03:04:05"},
        {"H3", "False"}};
    for (const auto &[ref, text] : expected) {
        const auto cell = xlsx::parseCellRef(ref);
        EXPECT_EQ(book.ws.cell(cell->row, cell->column).displayText(), text) << ref;
    }
    EXPECT_FALSE(book.ws.cell(2, 1).kind == xlsx::CellValue::Kind::Number);
}

TEST_P(Fidelity, AnEditLeavesEverythingElseAsItWas)
{
    const std::string original = readFile(path);
    {
        KeHuGuanLi book(path);
        book.ws.setCell("B2", "王");
        book.ws.appendRow({"wx_new", "", "", "", "=1+1"});
        EXPECT_TRUE(book.save());
    }
    xlsx::ZipReader before(original), after(readFile(path));
    EXPECT_EQ(before.names(), after.names());
    const std::string sheet = "xl/worksheets/sheet1.xml";
    for (const auto &name : before.names()) {
        if (name != sheet) {
            EXPECT_EQ(before.read(name), after.read(name)) << name;
        }
    }
    // Rows the program did not touch are copied as they were.
    const std::string oldSheet = before.read(sheet), newSheet = after.read(sheet);
    const auto row3 = oldSheet.substr(oldSheet.find("<row r=\"3\""));
    EXPECT_NE(newSheet.find(row3.substr(0, row3.find("</row>") + 6)), std::string::npos);
    EXPECT_NE(newSheet.find("<mergeCells count=\"1\"><mergeCell ref=\"I1:J2\"/></mergeCells>"),
              std::string::npos);

    EXPECT_EQ(run("/usr/bin/python3", {"-c", kOpenpyxlCheck, path}).trimmed(), "ok");
}

TEST_P(Fidelity, LibreOfficeReadsTheSavedWorkbook)
{
    if (!QFile::exists("/usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed";
    {
        KeHuGuanLi book(path);
        book.ws.setCell("B2", "王");
        book.ws.appendRow({"wx_new", "a&b<c>", "", "", "=1+1"});
        EXPECT_TRUE(book.save());
    }
    const QString csv = libreOfficeCsv(dir, path);
    EXPECT_TRUE(csv.contains("wx_zhang,王,三,,经理,1383838438")) << csv.toStdString();
    EXPECT_TRUE(csv.contains("wx_new,a&b<c>,,,=1+1")) << csv.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Producers, Fidelity, ::testing::Values("styled.xlsx", "libreoffice.xlsx"),
    [](const auto &info) {
        return std::string(info.param).substr(0, std::string(info.param).find('.'));
    });

// A workbook this program starts opens in both producers as it was written.
TEST(NewWorkbook, OpenpyxlAndLibreOfficeReadIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("datas/客户信息.xlsx");
    {
        KeHuGuanLi book(path);
        book.ws.appendRow({"微信", "姓", "", "备注"});
        book.ws.appendRow({"wx1", "张", "", "line\nbreak & <tag>"});
        EXPECT_TRUE(book.save());
    }
    const char *check = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
assert ws.freeze_panes == "B2", ws.freeze_panes
assert [c.value for c in ws[1]] == ["微信", "姓", "", "备注"], [c.value for c in ws[1]]
assert ws["D2"].value == "line\nbreak & <tag>", ws["D2"].value
print("ok")
)";
    EXPECT_EQ(run("/usr/bin/python3", {"-c", check, path}).trimmed(), "ok");
    if (!QFile::exists("/usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed";
    const QString csv = libreOfficeCsv(dir, path);
    EXPECT_TRUE(csv.startsWith("微信,姓,,备注")) << csv.toStdString();
    EXPECT_TRUE(csv.contains("wx1,张,,\"line\nbreak & <tag>\"")) << csv.toStdString();
}
