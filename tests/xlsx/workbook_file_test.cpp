// KeHuGuanLi on real files in a temporary folder.
#include "console.h"
#include "xlsx/workbook.h"
#include "xlsx/zip_package.h"
#include "xlsxCaoZuo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

std::string readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll().toStdString();
}

void writeFile(const QString &path, const std::string &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), qint64(bytes.size()));
}

std::string sheetXmlOf(const QString &path)
{
    xlsx::ZipReader zip(readFile(path));
    return zip.read("xl/worksheets/sheet1.xml");
}

class WorkbookFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override { setPrintSink({}); }
    QString path(const QString &name = "datas/客户信息.xlsx") const { return dir.filePath(name); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(WorkbookFile, MissingFolderStartsAnEmptyWorkbookWrittenOnlyBySave)
{
    KeHuGuanLi book(path());
    EXPECT_TRUE(QDir(dir.filePath("datas")).exists());
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_TRUE(book.getLabel().isEmpty());
    EXPECT_EQ(book.getRow(), 1);
    EXPECT_EQ(book.getColumn(), 1);
    EXPECT_TRUE(book.openNotice().isEmpty());
    // Appending to an empty sheet writes row 1.
    EXPECT_EQ(book.ws.appendRow({"张三"}), 1);
    book.save();
    KeHuGuanLi again(path());
    EXPECT_EQ(again.getLabel(), QStringList{"张三"});
}

TEST_F(WorkbookFile, LabelsRowsAndEditsSurviveASave)
{
    {
        KeHuGuanLi book(path());
        book.ws.appendRow({"微信", "姓", "名", "", "职位"});
        EXPECT_EQ(book.ws.appendRow({"wx1", "张"}), 2);
        book.ws.setCell("E2", "=1+1");
        book.ws.setCell("B3", " 李 ");
        book.save();
    }
    KeHuGuanLi book(path());
    const QStringList labels{"微信", "姓", "名", "", "职位"};
    EXPECT_EQ(book.getLabel(), labels);
    EXPECT_EQ(book.getRow(), 3);
    EXPECT_EQ(book.getColumn(), 5);
    const auto formulaText = book.ws.cell(2, 5);
    EXPECT_TRUE(formulaText.isText());
    EXPECT_EQ(formulaText.text, "=1+1");
    EXPECT_EQ(book.ws.cell(3, 2).text, " 李 ");
    EXPECT_EQ(book.ws.appendRow({"wx3"}), 4);
}

TEST_F(WorkbookFile, SavingFreezesThePanesAtB2)
{
    KeHuGuanLi(path()).save();
    const std::string xml = sheetXmlOf(path());
    EXPECT_NE(
        xml.find("<pane xSplit=\"1\" ySplit=\"1\" topLeftCell=\"B2\" activePane=\"bottomRight\" "
                 "state=\"frozen\""),
        std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<selection pane=\"bottomRight\" activeCell=\"B2\" sqref=\"B2\""),
              std::string::npos);
}

TEST_F(WorkbookFile, AFailedSaveLeavesTheOldFileAndSaysWhy)
{
    {
        KeHuGuanLi book(path());
        book.ws.appendRow({"微信"});
        book.save();
    }
    const std::string before = readFile(path());
    KeHuGuanLi book(path());
    book.ws.appendRow({"new"});
    QFile::setPermissions(path(), QFileDevice::ReadOwner);
    try {
        book.save();
        FAIL() << "saved over a read-only file";
    } catch (const KeHuGuanLi::SaveFailed &e) {
        EXPECT_NE(std::string(e.what()).find("只读"), std::string::npos) << e.what();
    }
    EXPECT_EQ(readFile(path()), before);
    QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    book.save();
    EXPECT_NE(readFile(path()), before);
}

TEST_F(WorkbookFile, AnUnreadableFileIsMovedAsideNeverOverwritten)
{
    QDir().mkpath(dir.filePath("datas"));
    writeFile(path(), "PK\x03\x04 this is no workbook");
    QStringList printed;
    setPrintSink([&](const QString &line) { printed << line; });
    KeHuGuanLi book(path());
    EXPECT_FALSE(QFile::exists(path()));
    const QStringList aside = QDir(dir.filePath("datas")).entryList({"客户信息.xlsx.unreadable-*"});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readFile(dir.filePath("datas/" + aside[0])), "PK\x03\x04 this is no workbook");
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed[0].contains(aside[0])) << printed[0].toStdString();
    EXPECT_EQ(book.openNotice(), printed[0]);
    EXPECT_TRUE(book.getLabel().isEmpty());
    book.save();
    EXPECT_TRUE(QFile::exists(path()));
}
