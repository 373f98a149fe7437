// The real program under X11 beside the stand-in chat application (QQ profile, so the
// contact comes from the window title): "快捷语句", then "发送" on "您好![姓][职位]" pastes
// the filled phrase into the chat's input box and sends it with Enter.
#include "fake_chat_process.h"
#include "file_bytes.h"
#include "x_tools.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using xtools::click;
using xtools::geometryOf;
using xtools::waitFor;
using xtools::windowTitled;

namespace {
const QString program = QStringLiteral(CN_PROGRAM);

QString xdotool(const QStringList &args)
{
    return xtools::run("xdotool", args);
}
} // namespace

TEST(PhraseSendingE2E, PastesTheFilledPhraseIntoTheChatAndSendsItWithEnter)
{
    QTemporaryDir work;
    ASSERT_TRUE(QDir(work.path()).mkpath("datas"));
    const QString datas = work.filePath("datas/");
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("CN_TEST_DATA") + "/客户信息.xlsx",
                            datas + "客户信息.xlsx"));
    putFile(datas + "快捷语.txt", QString("您好![姓][职位]").toLocal8Bit());
    putFile(datas + "changed.json", R"({"Enter键": 2, "Ctrl_Enter键": 0})");

    FakeChatProcess chat;
    FakeChatProcess::Options options;
    options.title = "张三";
    options.wmClass = "TXGuiFoundation";
    options.rect = {100, 80, 700, 600};
    options.recordFile = work.filePath("record.txt");
    ASSERT_TRUE(chat.start(options)) << chat.error().toStdString();

    QProcess notes;
    notes.setWorkingDirectory(work.path());
    notes.setProcessChannelMode(QProcess::MergedChannels);
    notes.start(program, QStringList());
    ASSERT_TRUE(notes.waitForStarted(10000));
    QByteArray printed;
    const auto hasPrinted = [&](const QByteArray &text) {
        printed += notes.readAll();
        return printed.contains(text);
    };
    // A new window is given the front by the window manager; a chat window activated before
    // the sidebar has had it would lose the front again, so wait (bounded) for that first.
    waitFor(
        [&] {
            const qulonglong sidebar = windowTitled("客户备注");
            return sidebar && xdotool({"getactivewindow"}).toULongLong() == sidebar;
        },
        3000);
    ASSERT_TRUE(chat.command("activate"));
    ASSERT_TRUE(waitFor([&] { return hasPrinted("张三"); })) << printed.toStdString();

    // Once docked, the main window sits right of the chat window.
    qulonglong mainWindow = 0;
    ASSERT_TRUE(waitFor([&] {
        mainWindow = windowTitled("客户备注");
        return mainWindow && geometryOf(mainWindow).left() < 1000;
    })) << printed.toStdString();
    const QRect main = geometryOf(mainWindow);
    click({main.center().x(), main.bottom() - 8}); // "快捷语句", the lowest button

    qulonglong phraseWindow = 0;
    ASSERT_TRUE(waitFor([&] { return (phraseWindow = windowTitled("快捷语句")) != 0; }))
        << printed.toStdString();
    QRect phrases;
    ASSERT_TRUE(waitFor([&] {
        phrases = geometryOf(phraseWindow);
        return phrases.left() >= main.right();
    }));
    // "发送" of the first row: column 1 starts 200 pixels (plus the row header) in, the first
    // row right below the column header.
    click(phrases.topLeft() + QPoint(250, 42));

    const QStringList expected = {"paste 您好!张主任", "enter 您好!张主任"};
    EXPECT_TRUE(waitFor([&] { return chat.recorded() == expected; }))
        << chat.recorded().join(" | ").toStdString() << "\n"
        << printed.toStdString();

    notes.kill();
    notes.waitForFinished(5000);
}
