// The notes table as a view of one sheet row: lookup, new rows, saving, and what a save does
// when the file cannot be written or was changed by another program meanwhile.

#include "main_window_fixture.h"

#include "codes/records/xlsxCaoZuo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

const QString none = QStringLiteral("<none>");

// The workbook as the file now holds it.
std::string cellText(const QString &path, int row, int column)
{
    KeHuGuanLi book(path);
    return book.ws.cell(row, column).text;
}

// Another program (Excel, say; here a second workbook object) edits the file and saves it.
void otherProgramSaves(const QString &path, const std::function<void(xlsx::Worksheet &)> &edit)
{
    KeHuGuanLi other(path);
    edit(other.ws);
    EXPECT_TRUE(other.save());
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(RecordView, LabelsFillTheFirstColumnAndNothingIsShown)
{
    MainWindowFixture f(QStringLiteral("contacts.xlsx"));
    Init_window_main &c = f.start();
    EXPECT_EQ(f.table()->columnCount(), 2);
    EXPECT_EQ(f.labels(), QStringList({"微信", "姓", "名", "职位", "电话"}));
    EXPECT_EQ(f.values(), QStringList({none, none, none, none, none}));
    EXPECT_EQ(c.rowSelection, 0);
    EXPECT_EQ(c.row, 7);
    EXPECT_EQ(c.column, 5);
}

TEST(RecordView, FoundContactIsShownAndSavedInItsRow)
{
    MainWindowFixture f(QStringLiteral("contacts.xlsx"));
    Init_window_main &c = f.start();
    c.showContact(QStringLiteral("王五"));
    EXPECT_EQ(c.rowSelection, 7);
    // The phone number is a whole number in the sheet.
    EXPECT_EQ(f.values(), QStringList({"王五", "王", "五", "主任", "1383838438"}));

    f.edit(3, QStringLiteral("总监"));
    f.ui.bt_save->click();
    EXPECT_EQ(cellText(f.workbookPath(), 7, 4), "总监");
    EXPECT_EQ(cellText(f.workbookPath(), 6, 4), "助理");
    EXPECT_EQ(KeHuGuanLi(f.workbookPath()).ws.cell(7, 5).displayText(), "1383838438");
    EXPECT_TRUE(f.alerts().isEmpty());
}

// Each case: the name looked up twice, the row the first lookup shows, the sheet's last row
// afterwards (a new row is appended at most once), and the shown values.
struct LookupCase {
    const char *name;
    int shownRow;
    int maxRow;
    QStringList values;
};

class Lookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(Lookup, ShowsTheMatchingRowOrAppendsOnce)
{
    const LookupCase &lookup = GetParam();
    MainWindowFixture f(QStringLiteral("contacts.xlsx"));
    Init_window_main &c = f.start();
    for (int pass = 0; pass < 2; ++pass) {
        c.showContact(QString::fromUtf8(lookup.name));
        EXPECT_EQ(c.rowSelection, lookup.shownRow) << "pass " << pass;
        EXPECT_EQ(c.kh->getRow(), lookup.maxRow) << "pass " << pass;
        // A cell never filled (first pass) and an empty cell (second pass) both show nothing.
        EXPECT_EQ(f.values().replaceInStrings(none, QString()), lookup.values) << "pass " << pass;
        EXPECT_EQ(f.labels().first(), QStringLiteral("微信"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, Lookup,
    ::testing::Values(
        LookupCase{"重名", 4, 7, {"重名", "上", "行", "经理", ""}},
        // A number in the name column never equals a name: the name gets a row of its own.
        LookupCase{"12345", 8, 8, {"12345", "", "", "", ""}},
        LookupCase{"１２３４５", 8, 8, {"１２３４５", "", "", "", ""}},
        LookupCase{"新客户", 8, 8, {"新客户", "", "", "", ""}},
        // The same name spelled otherwise is that contact, shown as the workbook spells it.
        LookupCase{"王五 ", 7, 7, {"王五", "王", "五", "主任", "1383838438"}},
        LookupCase{"重　名", 4, 7, {"重名", "上", "行", "经理", ""}}));

TEST(RecordView, ContactFoundUnderAnotherSpellingKeepsTheWorkbooksName)
{
    MainWindowFixture f(QStringLiteral("contacts.xlsx"));
    Init_window_main &c = f.start();
    c.showContact(QStringLiteral("李　四"));
    EXPECT_EQ(c.rowSelection, 5);
    f.edit(3, QStringLiteral("组长"));
    f.ui.bt_save->click();
    EXPECT_EQ(cellText(f.workbookPath(), 5, 1), "李四");
    EXPECT_EQ(cellText(f.workbookPath(), 5, 4), "组长");
    EXPECT_EQ(KeHuGuanLi(f.workbookPath()).getRow(), 7);
}

// The row reaches the file with the next save, holding the name alone: the cells never
// filled stay empty rather than becoming empty texts.
TEST(RecordView, NewContactIsWrittenWithItsNameAloneOnSave)
{
    MainWindowFixture f(QStringLiteral("contacts.xlsx"));
    Init_window_main &c = f.start();
    c.showContact(QStringLiteral("新客户"));
    f.ui.bt_save->click();
    EXPECT_EQ(f.remark(), QStringLiteral("已保存"));

    KeHuGuanLi book(f.workbookPath());
    EXPECT_EQ(book.getRow(), 8);
    EXPECT_EQ(book.getColumn(), 5);
    EXPECT_EQ(book.ws.cell(8, 1).text, "新客户");
    for (int column = 2; column <= 5; ++column)
        EXPECT_EQ(book.ws.cell(8, column).kind, xlsx::CellValue::Kind::Empty) << column;
}

TEST(RecordView, EmptyWorkbookTakesTheFirstNameAsLabelThenAppendsIt)
{
    MainWindowFixture f; // no folder "datas"
    Init_window_main &c = f.start();
    EXPECT_TRUE(QFileInfo(QStringLiteral("datas")).isDir());
    EXPECT_EQ(f.table()->rowCount(), 1);
    EXPECT_EQ(f.labels(), QStringList({none}));

    c.showContact(QStringLiteral("张三"));
    EXPECT_EQ(c.rowSelection, 1);
    EXPECT_EQ(f.labels(), QStringList({"张三"}));
    EXPECT_EQ(f.values(), QStringList({"张三"}));

    c.showContact(QStringLiteral("张三"));
    EXPECT_EQ(c.rowSelection, 2);
    c.showContact(QStringLiteral("张三"));
    EXPECT_EQ(c.rowSelection, 2);
    EXPECT_EQ(c.kh->getRow(), 2);
    EXPECT_FALSE(QFile::exists(f.workbookPath())); // nothing written before a save
}

TEST(RecordView, SaveBeforeAnyContactWritesNothingAndSaysSo)
{
    MainWindowFixture f(QStringLiteral("contacts.xlsx"));
    f.start();
    const QByteArray before = fileBytes(f.workbookPath());
    f.ui.bt_save->click();
    EXPECT_EQ(fileBytes(f.workbookPath()), before);
    EXPECT_FALSE(f.remark().isEmpty());
    EXPECT_TRUE(f.alerts().isEmpty()); // a remark, not a pop-up
    ASSERT_EQ(f.printed.size(), 1);
    EXPECT_EQ(f.printed.first(), f.remark());
}

TEST(RecordView, LabelsAfterColumnZGetTheirOwnColumns)
{
    MainWindowFixture f(QStringLiteral("thirty_labels.xlsx"));
    Init_window_main &c = f.start();
    ASSERT_EQ(f.table()->rowCount(), 30);
    c.showContact(QStringLiteral("赵六"));
    ASSERT_EQ(c.rowSelection, 2);
    f.edit(25, QStringLiteral("Z列"));
    f.edit(26, QStringLiteral("AA列"));
    f.edit(29, QStringLiteral("AD列"));
    f.ui.bt_save->click();
    EXPECT_TRUE(f.alerts().isEmpty()) << f.alerts().join(' ').toStdString();

    KeHuGuanLi book(f.workbookPath());
    EXPECT_EQ(book.getColumn(), 30);
    EXPECT_EQ(book.ws.cell(2, 26).text, "Z列");
    EXPECT_EQ(book.ws.cell(2, 27).text, "AA列");
    EXPECT_EQ(book.ws.cell(2, 30).text, "AD列");
    EXPECT_EQ(book.ws.cell(1, 27).text, "标签27"); // the label row is untouched
}

TEST(RecordView, FailedSaveKeepsTheEditsAndTellsTheUser)
{
    MainWindowFixture f(QStringLiteral("contacts.xlsx"));
    Init_window_main &c = f.start();
    c.showContact(QStringLiteral("李四"));
    f.edit(3, QStringLiteral("组长"));

    // The folder goes away under the program (as root, permissions would not stop a write).
    ASSERT_TRUE(QDir().rename(QStringLiteral("datas"), QStringLiteral("away")));
    f.ui.bt_save->click();
    ASSERT_EQ(f.alerts().size(), 1);
    EXPECT_TRUE(f.alerts().first().contains(QStringLiteral("无法保存"))); // the reason
    EXPECT_TRUE(f.alerts().first().contains(QStringLiteral("保存修改")));
    EXPECT_FALSE(f.printed.isEmpty());
    EXPECT_EQ(f.values().at(3), QStringLiteral("组长"));
    EXPECT_EQ(cellText(QStringLiteral("away/客户信息.xlsx"), 5, 4), "员工"); // old file intact

    // Once the file is back, pressing the button again saves the same edits.
    ASSERT_TRUE(QDir().rename(QStringLiteral("away"), QStringLiteral("datas")));
    f.ui.bt_save->click();
    EXPECT_EQ(f.alerts().size(), 1);
    EXPECT_EQ(cellText(f.workbookPath(), 5, 4), "组长");
}

// Another program saves the file while the contact is shown: the save must keep what it wrote.
TEST(RecordView, SaveAfterAnotherProgramSavedKeepsItsChanges)
{
    MainWindowFixture f(QStringLiteral("contacts.xlsx"));
    Init_window_main &c = f.start();
    c.showContact(QStringLiteral("王五"));
    f.edit(3, QStringLiteral("总监"));

    otherProgramSaves(f.workbookPath(), [](xlsx::Worksheet &ws) {
        ws.setCell("A7", "改名");
        ws.appendRow({"王五", "王", "五五", "主任", "1383838438"});
        ws.setCell("B2", "章");
    });
    f.ui.bt_save->click();
    EXPECT_TRUE(f.alerts().isEmpty()) << f.alerts().join(' ').toStdString();
    EXPECT_EQ(c.rowSelection, 8);

    KeHuGuanLi book(f.workbookPath());
    EXPECT_EQ(book.ws.cell(2, 2).text, "章");
    EXPECT_EQ(book.ws.cell(7, 1).text, "改名");
    EXPECT_EQ(book.ws.cell(7, 4).text, "主任");
    EXPECT_EQ(book.ws.cell(8, 3).text, "五五"); // not edited here: the other program's value
    EXPECT_EQ(book.ws.cell(8, 4).text, "总监");
    EXPECT_EQ(f.values(), QStringList({"王五", "王", "五五", "总监", "1383838438"}));
    EXPECT_FALSE(f.remark().isEmpty());

    // Saving again with nothing changed elsewhere writes the same row.
    f.edit(1, QStringLiteral("汪"));
    f.ui.bt_save->click();
    EXPECT_EQ(cellText(f.workbookPath(), 8, 2), "汪");
    EXPECT_EQ(cellText(f.workbookPath(), 8, 3), "五五");
}

TEST(RecordView, SaveAfterTheRowWasRemovedElsewhereAppendsIt)
{
    MainWindowFixture f(QStringLiteral("contacts.xlsx"));
    Init_window_main &c = f.start();
    c.showContact(QStringLiteral("张三"));
    f.edit(4, QStringLiteral("13900000000"));
    otherProgramSaves(f.workbookPath(), [](xlsx::Worksheet &ws) { ws.setCell("A2", "别人"); });
    f.ui.bt_save->click();
    EXPECT_EQ(c.rowSelection, 8);
    KeHuGuanLi book(f.workbookPath());
    EXPECT_EQ(book.ws.cell(2, 1).text, "别人");
    EXPECT_EQ(book.ws.cell(2, 5).text, "13800000000");
    EXPECT_EQ(book.ws.cell(8, 1).text, "张三");
    EXPECT_EQ(book.ws.cell(8, 2).text, "张");
    EXPECT_EQ(book.ws.cell(8, 5).text, "13900000000");
}

// Another program inserts the column 昵称 at B (shifting the label row and 王五's row): the
// edit of 职位 goes to the column now labelled 职位.
TEST(RecordView, SaveAfterAColumnWasInsertedElsewhereFollowsTheLabels)
{
    MainWindowFixture f(QStringLiteral("contacts.xlsx"));
    Init_window_main &c = f.start();
    c.showContact(QStringLiteral("王五"));
    f.edit(3, QStringLiteral("总监"));
    otherProgramSaves(f.workbookPath(), [](xlsx::Worksheet &ws) {
        const std::vector<std::pair<int, QStringList>> shifted = {
            {1, {"昵称", "姓", "名", "职位", "电话"}}, {7, {"", "王", "五", "主任", "1383838438"}}};
        for (const auto &[row, texts] : shifted)
            for (int i = 0; i < texts.size(); ++i)
                ws.setCell(xlsx::columnName(i + 2) + std::to_string(row), texts[i].toStdString());
    });
    f.ui.bt_save->click();
    EXPECT_TRUE(f.alerts().isEmpty()) << f.alerts().join(' ').toStdString();
    EXPECT_EQ(cellText(f.workbookPath(), 7, 4), "五");
    EXPECT_EQ(cellText(f.workbookPath(), 7, 5), "总监");
    // The table follows the new label row, the last label included.
    EXPECT_EQ(f.labels(), QStringList({"微信", "昵称", "姓", "名", "职位", "电话"}));
    EXPECT_EQ(f.values(), QStringList({"王五", "", "王", "五", "总监", "1383838438"}));

    f.edit(2, QStringLiteral("汪"));
    f.ui.bt_save->click();
    EXPECT_EQ(cellText(f.workbookPath(), 7, 3), "汪");
    EXPECT_EQ(cellText(f.workbookPath(), 7, 5), "总监");
}

// When the edited value's label is gone or names two columns now, nothing is written, the
// edit stays in the table, and pressing the button again refuses the same way.
TEST(RecordView, SaveRefusesWhenTheEditedLabelNoLongerNamesOneColumn)
{
    const struct {
        const char *what, *cell, *label;
    } cases[] = {{"renamed", "D1", "岗位"}, {"twice", "F1", "职位"}};
    for (const auto &c : cases) {
        MainWindowFixture f(QStringLiteral("contacts.xlsx"));
        f.start().showContact(QStringLiteral("王五"));
        f.edit(3, QStringLiteral("总监"));
        otherProgramSaves(f.workbookPath(),
                          [&c](xlsx::Worksheet &ws) { ws.setCell(c.cell, c.label); });
        const QByteArray before = fileBytes(f.workbookPath());
        for (int press = 1; press <= 2; ++press) {
            f.ui.bt_save->click();
            ASSERT_EQ(f.alerts().size(), press) << c.what;
            EXPECT_TRUE(f.alerts().last().contains(QStringLiteral("“职位”"))) << c.what;
            EXPECT_TRUE(f.alerts().last().contains(QStringLiteral("重新启动"))) << c.what;
            EXPECT_EQ(fileBytes(f.workbookPath()), before) << c.what;
            EXPECT_EQ(f.values().at(3), QStringLiteral("总监")) << c.what;
        }
    }
}

TEST(RecordView, MovedAsideWorkbookIsToldOnceInTheWindow)
{
    MainWindowFixture f;
    QDir(f.dir.path()).mkpath(QStringLiteral("datas"));
    {
        QFile damaged(f.workbookPath());
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("not a workbook");
    }
    Init_window_main &c = f.start();
    const QString notice = c.kh->openNotice();
    ASSERT_FALSE(notice.isEmpty());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.alerts(), QStringList({notice}));
    EXPECT_EQ(f.printed.count(notice), 1) << f.printed.join('\n').toStdString();
}
