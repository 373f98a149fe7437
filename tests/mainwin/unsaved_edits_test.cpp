// What the user typed and has not saved: it survives the watcher showing the same contact
// again, another contact taking the table (as a draft), and a restart; a save writes only the
// cells the user changed.

#include "main_window_fixture.h"

#include "codes/phrases/placeholders.h"
#include "codes/records/xlsxCaoZuo.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using Kind = xlsx::CellValue::Kind;

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool marked(const MainWindowFixture &f, int row)
{
    const QTableWidgetItem *item = f.table()->item(row, 1);
    return item && item->background().style() != Qt::NoBrush && !item->toolTip().isEmpty();
}

QWidget *draftBar(const MainWindowFixture &f)
{
    return f.window->findChild<QWidget *>(QStringLiteral("draftBar"));
}

// The bar's text while it is shown, empty while it is hidden.
QString draftBarText(const MainWindowFixture &f)
{
    QWidget *bar = draftBar(f);
    if (!bar || bar->isHidden())
        return {};
    return bar->findChild<QLabel *>()->text();
}

void saveAllDrafts(const MainWindowFixture &f)
{
    draftBar(f)->findChild<QPushButton *>(QStringLiteral("bt_saveDrafts"))->click();
}

} // namespace

// typed_cells.xlsx row 2: 张三 | 主任 | 1383838438 | (empty) | 4.5 | 1990-05-06 | TRUE.
TEST(SavingEdits, OnlyTheEditedCellIsWrittenTheOthersKeepTheirKind)
{
    MainWindowFixture f(QStringLiteral("typed_cells.xlsx"));
    Init_window_main &c = f.start();
    c.showContact(QStringLiteral("张三"));
    ASSERT_EQ(f.values(), QStringList({"张三", "主任", "1383838438", "", "4.5",
                                       "1990-05-06 00:00:00", "True"}));
    f.edit(1, QStringLiteral("总监"));
    f.ui.bt_save->click();
    EXPECT_TRUE(f.alerts().isEmpty()) << f.alerts().join(' ').toStdString();
    EXPECT_EQ(f.remark(), QStringLiteral("已保存"));

    KeHuGuanLi book(f.workbookPath());
    const struct {
        int column;
        Kind kind;
        const char *shown;
    } expected[] = {{2, Kind::Text, "总监"},
                    {3, Kind::Number, "1383838438"},
                    {4, Kind::Empty, ""},
                    {5, Kind::Number, "4.5"},
                    {6, Kind::DateTime, "1990-05-06 00:00:00"},
                    {7, Kind::Boolean, "True"}};
    for (const auto &cell : expected) {
        EXPECT_EQ(book.ws.cell(2, cell.column).kind, cell.kind) << "column " << cell.column;
        EXPECT_EQ(book.ws.cell(2, cell.column).displayText(), cell.shown) << cell.column;
    }
    EXPECT_FALSE(marked(f, 1)); // saved: no longer marked
}

TEST(SavingEdits, ASaveWithoutChangesWritesNothingAndSaysSo)
{
    MainWindowFixture f(QStringLiteral("typed_cells.xlsx"));
    Init_window_main &c = f.start();
    c.showContact(QStringLiteral("张三"));
    const QByteArray before = fileBytes(f.workbookPath());
    f.edit(2, QStringLiteral("1383838438")); // typed again as it was
    f.ui.bt_save->click();
    EXPECT_EQ(fileBytes(f.workbookPath()), before);
    EXPECT_EQ(f.remark(), QStringLiteral("没有修改，无需保存"));
    EXPECT_TRUE(f.alerts().isEmpty());
}

// QQ hands its title's name over on every pass: the typed value must stay, marked as not
// saved, and a value the sheet changed meanwhile shows in the cells the user left alone.
TEST(UnsavedEdits, ShowingTheContactOnScreenAgainKeepsThem)
{
    MainWindowFixture f(QStringLiteral("contacts.xlsx"));
    Init_window_main &c = f.start();
    c.showContact(QStringLiteral("王五"));
    f.edit(3, QStringLiteral("总监"));
    EXPECT_TRUE(marked(f, 3));
    EXPECT_FALSE(marked(f, 2));
    QTableWidgetItem *untouched = f.table()->item(1, 1);
    for (int pass = 0; pass < 3; ++pass)
        c.showContact(QStringLiteral("王五"));
    EXPECT_EQ(f.values().at(3), QStringLiteral("总监"));
    EXPECT_EQ(f.table()->item(1, 1), untouched) << "an unchanged contact is not refilled";

    c.kh->ws.setCell("B7", "汪");
    c.kh->ws.setCell("D7", "经理");
    c.showContact(QStringLiteral("王五"));
    EXPECT_EQ(f.values(), QStringList({"王五", "汪", "五", "总监", "1383838438"}));
    EXPECT_TRUE(marked(f, 3));
    EXPECT_TRUE(f.table()->item(3, 1)->toolTip().contains(QStringLiteral("经理")));

    f.ui.bt_save->click();
    EXPECT_EQ(KeHuGuanLi(f.workbookPath()).ws.cell(7, 4).text, "总监");
}

TEST(UnsavedEdits, AnotherContactKeepsThemAsADraftThatComesBackMarked)
{
    MainWindowFixture f(QStringLiteral("contacts.xlsx"));
    Init_window_main &c = f.start();
    c.showContact(QStringLiteral("王五"));
    f.edit(3, QStringLiteral("总监"));
    EXPECT_EQ(draftBarText(f), QString()) << "the shown contact's edits are marked in place";

    c.showContact(QStringLiteral("李四"));
    EXPECT_EQ(f.values().at(3), QStringLiteral("员工"));
    EXPECT_FALSE(marked(f, 3));
    EXPECT_TRUE(draftBarText(f).contains(QLatin1Char('1'))) << draftBarText(f).toStdString();
    f.edit(1, QStringLiteral("黎"));
    EXPECT_TRUE(draftBarText(f).contains(QLatin1Char('2'))) << draftBarText(f).toStdString();

    c.showContact(QStringLiteral("王五"));
    EXPECT_EQ(f.values().at(3), QStringLiteral("总监"));
    EXPECT_TRUE(marked(f, 3));
    EXPECT_FALSE(marked(f, 1));
    // Placeholders fill in what the table shows.
    EXPECT_EQ(fillPlaceholders(QStringLiteral("[职位]"), c.shownNotes()), QStringLiteral("总监"));

    // "保存修改" saves the shown contact; the other draft waits.
    f.ui.bt_save->click();
    EXPECT_EQ(KeHuGuanLi(f.workbookPath()).ws.cell(7, 4).text, "总监");
    EXPECT_EQ(KeHuGuanLi(f.workbookPath()).ws.cell(5, 2).text, "李");
    EXPECT_TRUE(draftBarText(f).contains(QLatin1Char('1')));

    saveAllDrafts(f);
    EXPECT_EQ(KeHuGuanLi(f.workbookPath()).ws.cell(5, 2).text, "黎");
    EXPECT_EQ(draftBarText(f), QString());
    EXPECT_TRUE(f.alerts().isEmpty()) << f.alerts().join(' ').toStdString();
}

// The lookup takes "王五 " for 王五 (white space aside): it is the same contact, not refilled
// while shown, with the same draft.
TEST(UnsavedEdits, ANameInAnotherSpellingIsTheSameContact)
{
    MainWindowFixture f(QStringLiteral("contacts.xlsx"));
    Init_window_main &c = f.start();
    c.showContact(QStringLiteral("王 五"));
    ASSERT_EQ(c.rowSelection, 7);
    f.edit(3, QStringLiteral("总监"));
    QTableWidgetItem *untouched = f.table()->item(1, 1);
    c.showContact(QStringLiteral("王 五"));
    EXPECT_EQ(f.table()->item(1, 1), untouched);

    c.showContact(QStringLiteral("李四"));
    c.showContact(QStringLiteral("王五"));
    EXPECT_EQ(f.values().at(3), QStringLiteral("总监"));
    EXPECT_TRUE(marked(f, 3));
    c.showContact(QStringLiteral("李四"));
    EXPECT_TRUE(draftBarText(f).contains(QLatin1Char('1'))) << draftBarText(f).toStdString();
}

// The drafts file outlives the program; meanwhile another program changed the same cell and
// another one: the draft comes back over the new value, and the save keeps the other change.
TEST(UnsavedEdits, DraftsSurviveARestartAndWinOverChangesMadeMeanwhile)
{
    MainWindowFixture f(QStringLiteral("contacts.xlsx"));
    f.start().showContact(QStringLiteral("王五"));
    f.edit(3, QStringLiteral("总监"));
    f.controller->showContact(QStringLiteral("李四"));
    delete f.window.data();
    f.controller.reset();
    ASSERT_TRUE(QFile::exists(QStringLiteral("datas/drafts.json")));

    {
        KeHuGuanLi other(f.workbookPath());
        other.ws.setCell("D7", "经理");
        other.ws.setCell("C7", "武");
        EXPECT_TRUE(other.save());
    }
    Init_window_main &c = f.start();
    EXPECT_TRUE(draftBarText(f).contains(QLatin1Char('1'))) << draftBarText(f).toStdString();
    c.showContact(QStringLiteral("王五"));
    EXPECT_EQ(f.values(), QStringList({"王五", "王", "武", "总监", "1383838438"}));
    EXPECT_TRUE(marked(f, 3));
    EXPECT_TRUE(f.table()->item(3, 1)->toolTip().contains(QStringLiteral("经理")));

    f.ui.bt_save->click();
    KeHuGuanLi book(f.workbookPath());
    EXPECT_EQ(book.ws.cell(7, 3).text, "武");
    EXPECT_EQ(book.ws.cell(7, 4).text, "总监");
    EXPECT_EQ(draftBarText(f), QString());
}

// The failed save put the edit into the workbook in memory, but not into the file: it stays
// marked and kept as a draft.
TEST(UnsavedEdits, AFailedSaveLeavesThemUnsaved)
{
    MainWindowFixture f(QStringLiteral("contacts.xlsx"));
    Init_window_main &c = f.start();
    c.showContact(QStringLiteral("王五"));
    f.edit(3, QStringLiteral("总监"));
    QFile::setPermissions(f.workbookPath(), QFile::ReadOwner);
    f.ui.bt_save->click();
    ASSERT_EQ(f.alerts().size(), 1);
    c.showContact(QStringLiteral("王五"));
    EXPECT_TRUE(marked(f, 3));
    c.showContact(QStringLiteral("李四"));
    EXPECT_TRUE(draftBarText(f).contains(QLatin1Char('1'))) << draftBarText(f).toStdString();

    QFile::setPermissions(f.workbookPath(), QFile::ReadOwner | QFile::WriteOwner);
    saveAllDrafts(f);
    EXPECT_EQ(KeHuGuanLi(f.workbookPath()).ws.cell(7, 4).text, "总监");
    EXPECT_EQ(draftBarText(f), QString());
}

TEST(UnsavedEdits, DamagedDraftsFileIsMovedAsideAndTold)
{
    MainWindowFixture f(QStringLiteral("contacts.xlsx"));
    {
        QFile damaged(QStringLiteral("datas/drafts.json"));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("{\"drafts\": [");
    }
    f.start();
    QCoreApplication::processEvents();
    ASSERT_EQ(f.alerts().size(), 1);
    EXPECT_TRUE(f.alerts().first().contains(QStringLiteral("unreadable")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("datas/drafts.json")));
}

// Another program added a label at the end: once the save has read the file again, the
// table has a row for it, and placeholders find it.
TEST(RecordRows, TheTableFollowsLabelsAddedWhileRunning)
{
    MainWindowFixture f(QStringLiteral("contacts.xlsx"));
    Init_window_main &c = f.start();
    c.showContact(QStringLiteral("王五"));
    f.edit(3, QStringLiteral("总监"));
    {
        KeHuGuanLi other(f.workbookPath());
        other.ws.setCell("F1", "备注");
        other.ws.setCell("F7", "老客户");
        EXPECT_TRUE(other.save());
    }
    f.ui.bt_save->click();
    ASSERT_EQ(f.table()->rowCount(), 6);
    EXPECT_EQ(f.labels().last(), QStringLiteral("备注"));
    EXPECT_EQ(f.values().last(), QStringLiteral("老客户"));
    EXPECT_EQ(fillPlaceholders(QStringLiteral("[备注]"), c.shownNotes()), QStringLiteral("老客户"));
    c.showContact(QStringLiteral("李四"));
    EXPECT_EQ(f.labels().last(), QStringLiteral("备注"));
}

// The watcher hands over a name on every pass; while the GUI thread is held up, only the
// newest waits. "甲" and "乙" are not in the sheet, so each one shown appends a row.
TEST(WatcherNames, OnlyTheNewestWaitingNameIsShown)
{
    MainWindowFixture f(QStringLiteral("contacts.xlsx"));
    // A handle of its own: the offscreen platform numbers the program's windows from 1.
    const platform::WindowHandle qq =
        f.desktop.addWindow({"甲", {"TXGuiFoundation"}, {100, 50, 800, 600}, {}}, 0x5001);
    Init_window_main &c = f.start();
    QCoreApplication::processEvents(); // starts the watcher
    const int rows = c.kh->getRow();
    f.desktop.setForeground(qq);
    QThread::msleep(1000); // the GUI thread is busy; passes go on
    f.desktop.setTitle(qq, "乙");
    QThread::msleep(1000);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(f.values().first(), QStringLiteral("乙"));
    EXPECT_EQ(c.kh->getRow(), rows + 1) << "甲 was shown as well";
}
