// The real program under X11 with its datas folder on a full tmpfs (full-volumes.sh), beside
// the stand-in QQ: a typed value and "保存修改" leave the workbook's bytes as they were, the
// window says 磁盘已满 and the value stays in the table; a phrase edit is kept and not saved
// alike; once space is freed, pressing the button again saves the value.
#include "fake_chat_process.h"
#include "main_window_pixels.h"
#include "platform/desktop.h"
#include "x_tools.h"
#include "xlsx/workbook.h"
#include "xlsx/worksheet.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

using xtools::click;
using xtools::geometryOf;
using xtools::run;
using xtools::waitFor;

namespace {

platform::Desktop &desktop()
{
    return platform::systemDesktop();
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

std::string cellText(const QString &workbook, int row, int column)
{
    const QByteArray bytes = bytesOf(workbook);
    return xlsx::Workbook::open(bytes.toStdString())->activeSheet().cell(row, column).displayText();
}

QString volumeRoot(const QString &name)
{
    for (const QString &entry : qEnvironmentVariable("CN_FULL_VOLUMES").split(';'))
        if (entry.startsWith(name + "="))
            return entry.mid(name.size() + 1);
    return {};
}

// The program's window in front with this title, 0 until there is one.
platform::WindowHandle frontWindowTitled(const std::string &title)
{
    const platform::WindowHandle front = desktop().foregroundWindow();
    return front && desktop().windowTitle(front) == title ? front : 0;
}

// True once nothing new was printed for `quietMs`.
bool waitForQuiet(const std::function<QByteArray()> &output, int quietMs)
{
    QByteArray last = output();
    QDeadlineTimer quiet(quietMs);
    return waitFor([&] {
        const QByteArray now = output();
        if (now != last) {
            last = now;
            quiet.setRemainingTime(quietMs);
        }
        return quiet.hasExpired();
    });
}

} // namespace

TEST(FullDiskE2E, SaveOnAFullDiskKeepsTheWorkbookSaysSoAndWorksOnceThereIsRoom)
{
    const QString root = volumeRoot("tmpfs-0k");
    if (root.isEmpty())
        GTEST_SKIP()
            << "no full file system: "
            << qEnvironmentVariable("CN_FULL_VOLUMES_SKIP", "run by full-volumes.sh").toStdString();
    // A working folder whose datas lies on the full file system.
    const QString work = qEnvironmentVariable("CN_FULL_PROGRAM_FOLDER");
    const QString workbook = root + "/datas/客户信息.xlsx";
    const QByteArray original = bytesOf(workbook);

    FakeChatProcess chat;
    FakeChatProcess::Options options;
    options.title = "张三";
    options.wmClass = "TXGuiFoundation";
    options.rect = {100, 80, 700, 600};
    ASSERT_TRUE(chat.start(options)) << chat.error().toStdString();

    QProcess notes;
    notes.setWorkingDirectory(work);
    notes.setProcessChannelMode(QProcess::MergedChannels);
    notes.start(QStringLiteral(CN_PROGRAM), QStringList());
    ASSERT_TRUE(notes.waitForStarted(10000));
    QByteArray printed;
    const auto hasPrinted = [&](const QByteArray &text) {
        printed += notes.readAll();
        return printed.contains(text);
    };
    platform::WindowHandle main = 0;
    ASSERT_TRUE(waitFor([&] { return (main = xtools::windowTitled("客户备注")) != 0; }));
    // openbox gives a new window the front unless another one holds it; a chat window
    // activated before the sidebar has had it would lose the front again, so wait (bounded,
    // as the window manager may also leave the front where it is) for it.
    waitFor([&] { return frontWindowTitled("客户备注") == main; }, 3000);
    ASSERT_TRUE(chat.command("activate"));
    ASSERT_TRUE(waitFor([&] { return hasPrinted("张三"); })) << printed.toStdString();
    QRect client;
    ASSERT_TRUE(waitFor([&] {
        client = geometryOf(main);
        return client.left() >= 790 && client.left() < 1000;
    })) << printed.toStdString();

    // 职位's value, the third row, typed once the sidebar is in front and QQ's refills ended.
    std::vector<int> rows;
    ASSERT_TRUE(waitFor([&] {
        return (rows = pixels::tableRowMiddles(desktop(), main, client.width(), client.height()))
                   .size() >= 4;
    })) << rows.size()
        << " rows";
    const QPoint positionValue = client.topLeft() + QPoint(client.width() - 40, rows[2]);
    click(positionValue);
    ASSERT_TRUE(waitFor([&] { return frontWindowTitled("客户备注") == main; }));
    ASSERT_TRUE(waitForQuiet([&] { return printed += notes.readAll(); }, 700));
    click(positionValue);
    run("xdotool", {"type", "--delay", "20", "zongjian"});
    run("xdotool", {"key", "Return"});
    std::optional<int> save;
    ASSERT_TRUE(waitFor([&] {
        return (save = pixels::saveButtonMiddle(desktop(), main, client.width(), client.height()))
            .has_value();
    }));
    const QPoint saveButton = client.topLeft() + QPoint(client.width() / 2, *save);
    click(saveButton);

    ASSERT_TRUE(waitFor([&] { return hasPrinted("磁盘已满"); })) << printed.toStdString();
    EXPECT_TRUE(waitFor([&] { return frontWindowTitled("保存失败") != 0; }));
    EXPECT_EQ(bytesOf(workbook), original);
    EXPECT_EQ(QDir(root + "/datas").entryList({"*.tmp"}, QDir::Files | QDir::Hidden),
              QStringList());

    run("xdotool", {"key", "Return"}); // closes the message
    ASSERT_TRUE(waitFor([&] { return frontWindowTitled("保存失败") == 0; }));

    // An edit in the phrase window is not saved either, and says so; the row keeps it.
    const QString phrases = root + "/datas/快捷语.txt", sendModes = root + "/datas/changed.json";
    const QByteArray phrasesBefore = bytesOf(phrases), sendModesBefore = bytesOf(sendModes);
    click({client.center().x(), client.bottom() - 8}); // "快捷语句", the lowest button
    qulonglong phraseWindow = 0;
    ASSERT_TRUE(waitFor([&] { return (phraseWindow = xtools::windowTitled("快捷语句")) != 0; }));
    QRect phraseClient;
    ASSERT_TRUE(waitFor([&] {
        phraseClient = geometryOf(phraseWindow);
        return phraseClient.left() >= client.right();
    }));
    const QPoint firstPhrase = phraseClient.topLeft() + QPoint(80, 42);
    click(firstPhrase);
    run("xdotool", {"type", "--delay", "20", "abc"});
    run("xdotool", {"key", "Return"});
    ASSERT_TRUE(waitFor([&] { return hasPrinted("快捷语没有保存: 磁盘已满"); }))
        << printed.toStdString();
    EXPECT_EQ(bytesOf(phrases), phrasesBefore);
    EXPECT_EQ(bytesOf(sendModes), sendModesBefore); // opening the window wrote them, in vain

    // The user frees some space and saves again: the workbook with the button, the phrase
    // with its next edit, which writes the table as it stands.
    ASSERT_TRUE(QFile::remove(root + "/filler"));
    click(firstPhrase);
    run("xdotool", {"type", "--delay", "20", "abcd"});
    run("xdotool", {"key", "Return"});
    EXPECT_TRUE(waitFor([&] { return bytesOf(phrases).startsWith("abcd\r\n"); }))
        << bytesOf(phrases).toStdString();
    click(saveButton);
    EXPECT_TRUE(waitFor([&] { return bytesOf(workbook) != original; })) << printed.toStdString();
    EXPECT_EQ(cellText(workbook, 2, 1), "张三");
    EXPECT_EQ(cellText(workbook, 2, 3), "zongjian");
    EXPECT_EQ(cellText(workbook, 2, 4), "1383838438");

    notes.kill();
    notes.waitForFinished(5000);
}
