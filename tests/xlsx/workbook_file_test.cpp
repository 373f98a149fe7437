// KeHuGuanLi on real files in a temporary folder.
#include "codes/common/console.h"
#include "codes/records/xlsxCaoZuo.h"
#include "xlsx/detail/zip_package.h"
#include "xlsx/workbook.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#endif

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
    // Saves a workbook holding one label at path(); returns the file's bytes.
    std::string savedWorkbook()
    {
        KeHuGuanLi book(path());
        book.ws.appendRow({"微信"});
        EXPECT_TRUE(book.save());
        return readFile(path());
    }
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
    EXPECT_TRUE(book.save());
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
        EXPECT_TRUE(book.save());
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
    EXPECT_TRUE(KeHuGuanLi(path()).save());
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
    const std::string before = savedWorkbook();
    KeHuGuanLi book(path());
    book.ws.appendRow({"new"});
    QFile::setPermissions(path(), QFileDevice::ReadOwner);
    const cn::Status saved = book.save();
    EXPECT_FALSE(saved) << "saved over a read-only file";
    EXPECT_NE(saved.message.find("只读"), std::string::npos) << saved.message;
    EXPECT_EQ(readFile(path()), before);
    QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_TRUE(book.save());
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
    // The notice is the window's to tell (once); the workbook itself prints nothing.
    EXPECT_TRUE(printed.isEmpty()) << printed.join('\n').toStdString();
    EXPECT_TRUE(book.openNotice().contains(aside[0])) << book.openNotice().toStdString();
    EXPECT_TRUE(book.openNotice().contains("文件已损坏")) << book.openNotice().toStdString();
    EXPECT_TRUE(book.getLabel().isEmpty());
    EXPECT_TRUE(book.save());
    EXPECT_TRUE(QFile::exists(path()));

    // A second damaged file within the same second gets a name of its own.
    writeFile(path(), "damaged again");
    KeHuGuanLi again(path());
    EXPECT_EQ(QDir(dir.filePath("datas")).entryList({"客户信息.xlsx.unreadable-*"}).size(), 2);
}

TEST_F(WorkbookFile, AnOldExcelWorkbookRenamedToXlsxIsToldForWhatItIs)
{
    QDir().mkpath(dir.filePath("datas"));
    writeFile(path(), std::string("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8) + std::string(504, '\0'));
    KeHuGuanLi book(path());
    const QString notice = book.openNotice();
    EXPECT_TRUE(notice.contains(".xls）")) << notice.toStdString();
    EXPECT_TRUE(notice.contains("另存为")) << notice.toStdString();
    EXPECT_FALSE(notice.contains("zip")) << notice.toStdString();
    EXPECT_EQ(QDir(dir.filePath("datas")).entryList({"客户信息.xlsx.unreadable-*"}).size(), 1);
}

TEST_F(WorkbookFile, AnUnreadableFileThatCannotBeMovedIsNeverSavedOver)
{
    // A name so long that the moved-aside name exceeds what the file system allows.
    const QString name = "datas/" + QString(230, QChar('k')) + ".xlsx";
    QDir().mkpath(dir.filePath("datas"));
    writeFile(path(name), "garbage");
    setPrintSink([](const QString &) {});
    KeHuGuanLi book(path(name));
    EXPECT_FALSE(book.openNotice().isEmpty());
    book.ws.appendRow({"x"});
    EXPECT_FALSE(book.save());
    EXPECT_EQ(readFile(path(name)), "garbage");
}

#ifndef _WIN32 // the size limit stands in for a full disk
TEST_F(WorkbookFile, AFullDiskLeavesTheOldFile)
{
    const std::string before = savedWorkbook();
    KeHuGuanLi book(path());
    for (int i = 0; i < 2000; ++i)
        book.ws.appendRow({"contact " + std::to_string(i), std::string(200, 'n')});
    // Writes beyond this size fail as they do on a full disk.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 20000;
    setrlimit(RLIMIT_FSIZE, &small);
    EXPECT_FALSE(book.save());
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(readFile(path()), before);
    EXPECT_EQ(QDir(dir.filePath("datas")).entryList(QDir::Files).size(), 1)
        << "a temporary file was left";
}
#endif

TEST_F(WorkbookFile, NoticesAndReloadsWhatAnotherProgramSaved)
{
    KeHuGuanLi book(path());
    book.ws.appendRow({"微信", "姓"});
    EXPECT_TRUE(book.save());
    EXPECT_FALSE(book.changedOnDisk());

    // Another program writes the file (same size, so only the content tells).
    {
        KeHuGuanLi other(path());
        other.ws.setCell("B1", "名");
        EXPECT_TRUE(other.save());
    }
    EXPECT_TRUE(book.changedOnDisk());
    xlsx::Worksheet *sheet = &book.ws;
    EXPECT_TRUE(book.reload());
    EXPECT_EQ(&book.ws, sheet);
    EXPECT_EQ(book.getLabel(), (QStringList{"微信", "名"}));
    EXPECT_FALSE(book.changedOnDisk());

    // Touching the file without changing it is no change.
    const std::string bytes = readFile(path());
    writeFile(path(), bytes);
    EXPECT_FALSE(book.changedOnDisk());

    writeFile(path(), "damaged");
    EXPECT_TRUE(book.changedOnDisk());
    EXPECT_FALSE(book.reload());
    EXPECT_EQ(book.getLabel(), (QStringList{"微信", "名"})) << "a failed reload keeps the workbook";
}

#ifdef _WIN32
TEST_F(WorkbookFile, AFileHeldOpenByAnotherProgramIsLeftAsItWas)
{
    const std::string before = savedWorkbook();
    KeHuGuanLi book(path());
    book.ws.appendRow({"new"});
    // As Excel holds a workbook it has open: others may read it, nobody may replace it.
    const HANDLE held =
        CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path()).utf16()),
                    GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(book.save());
    CloseHandle(held);
    EXPECT_EQ(readFile(path()), before);
    EXPECT_EQ(QDir(dir.filePath("datas")).entryList(QDir::Files).size(), 1)
        << "a temporary file was left";
    EXPECT_TRUE(book.save());
    EXPECT_NE(readFile(path()), before);
}
#endif
