// The real program under X11 beside the stand-in chat application: "快捷语句", then "发送"
// on "您好![姓][职位]" pastes the filled phrase into the chat's input box and sends it with
// Enter, and only ever into the conversation of the contact the phrase was filled from.
#include "fake_chat_process.h"
#include "file_bytes.h"
#include "x_tools.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <cstdlib>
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

// Keeps a picture of the whole screen when CN_SCREENSHOT_DIR names a folder, to look at.
void screenshot(const QString &name)
{
    const QString folder = qEnvironmentVariable("CN_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        QGuiApplication::primaryScreen()->grabWindow(0).save(folder + "/" + name + ".png");
}

FakeChatProcess::Options chatOptions(const QString &title, const QString &wmClass, QRect rect,
                                     const QString &recordFile)
{
    FakeChatProcess::Options options;
    options.title = title;
    options.wmClass = wmClass;
    options.rect = rect;
    options.recordFile = recordFile;
    return options;
}

// The program in a working folder of its own, beside QQ showing 张三 (the contact of the
// title), with its phrase window open.
class PhraseSendingE2E : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(work.path()).mkpath("datas"));
        const QString datas = work.filePath("datas/");
        ASSERT_TRUE(QFile::copy(qEnvironmentVariable("CN_TEST_DATA") + "/客户信息.xlsx",
                                datas + "客户信息.xlsx"));
        putFile(datas + "快捷语.txt", QString("您好![姓][职位]").toLocal8Bit());
        putFile(datas + "changed.json", R"({"Enter键": 2, "Ctrl_Enter键": 0})");
        ASSERT_TRUE(qq.start(
            chatOptions("张三", "TXGuiFoundation", {100, 80, 700, 600}, work.filePath("qq.txt"))))
            << qq.error().toStdString();
    }
    void TearDown() override
    {
        notes.kill();
        notes.waitForFinished(5000);
    }

    void startBesideQq()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("CN_OCR_ENGINE", "local");
        env.insert("HOME", work.path());
        env.insert("XDG_CONFIG_HOME", work.filePath("config"));
        notes.setProcessEnvironment(env);
        notes.setWorkingDirectory(work.path());
        notes.setProcessChannelMode(QProcess::MergedChannels);
        notes.start(program, QStringList());
        ASSERT_TRUE(notes.waitForStarted(10000));
        // A new window is given the front by the window manager; a chat window activated
        // before the sidebar has had it would lose the front again, so wait (bounded) for it.
        waitFor(
            [&] {
                const qulonglong sidebar = windowTitled("客户备注");
                return sidebar && xdotool({"getactivewindow"}).toULongLong() == sidebar;
            },
            3000);
        ASSERT_TRUE(qq.command("activate"));
        ASSERT_TRUE(waitFor([&] { return hasPrinted("张三"); })) << printed.toStdString();
        ASSERT_TRUE(waitFor([&] { return dockedBeside(qq.window()); })) << printed.toStdString();
    }
    void openPhrases()
    {
        const QRect main = geometryOf(sidebar);
        click({main.center().x(), main.bottom() - 8}); // "快捷语句", the lowest button
        ASSERT_TRUE(waitFor([&] { return (phraseWindow = windowTitled("快捷语句")) != 0; }))
            << printed.toStdString();
    }
    // "发送" of the first row: column 1 starts 200 pixels (plus the row header) in, the first
    // row right below the column header. Aimed once the window stands beside the sidebar.
    void pressFirstSend()
    {
        QRect phrases;
        ASSERT_TRUE(waitFor([&] {
            phrases = geometryOf(phraseWindow);
            const QRect ours = geometryOf(sidebar);
            return std::abs(phrases.left() - ours.right()) < 20 &&
                   std::abs(phrases.top() - ours.top()) < 40;
        })) << "phrases at "
            << phrases.x() << "," << phrases.y() << " sidebar right at "
            << geometryOf(sidebar).right();
        click(phrases.topLeft() + QPoint(250, 42));
    }
    // The sidebar stands at the chat window's right edge (within the frames and the QQ
    // profile's adjustment).
    bool dockedBeside(qulonglong chat)
    {
        sidebar = windowTitled("客户备注");
        if (!sidebar)
            return false;
        const QRect chatArea = geometryOf(chat);
        const QRect ours = geometryOf(sidebar);
        return std::abs(ours.left() - chatArea.right()) < 30 &&
               std::abs(ours.top() - chatArea.top()) < 40;
    }
    bool hasPrinted(const QByteArray &text)
    {
        printed += notes.readAll();
        return printed.contains(text);
    }

    QTemporaryDir work;
    FakeChatProcess qq;
    QProcess notes;
    QByteArray printed;
    qulonglong sidebar = 0;
    qulonglong phraseWindow = 0;
};

} // namespace

TEST_F(PhraseSendingE2E, PastesTheFilledPhraseIntoTheChatAndSendsItWithEnter)
{
    ASSERT_NO_FATAL_FAILURE(startBesideQq());
    ASSERT_NO_FATAL_FAILURE(openPhrases());
    ASSERT_NO_FATAL_FAILURE(pressFirstSend());

    const QStringList expected = {"paste 您好!张主任", "enter 您好!张主任"};
    EXPECT_TRUE(waitFor([&] { return qq.recorded() == expected; }))
        << qq.recorded().join(" | ").toStdString() << "\n"
        << printed.toStdString();
}

// From QQ 张三 to WeChat 李四, then to a group chat whose name strip reads as nothing: "发送"
// pressed the moment the sidebar stands beside the new chat never pastes 张三's details.
TEST_F(PhraseSendingE2E, ASwitchThenAnImmediateSendNeverPastesThePreviousContactsValues)
{
    // Placed so that the sidebar, docked beside the chat before, covers no name strip.
    FakeChatProcess wechat, group;
    FakeChatProcess::Options options = chatOptions(
        "微信", "WeChat,WeChatMainWndForPC", {60, 120, 700, 600}, work.filePath("wechat.txt"));
    options.contact = "李四";
    options.contactRegion = {329, 23, 350, 30};
    ASSERT_TRUE(wechat.start(options)) << wechat.error().toStdString();
    ASSERT_TRUE(group.start(chatOptions("钉钉", "StandardFrame_DingTalk", {60, 40, 700, 600},
                                        work.filePath("group.txt"))))
        << group.error().toStdString();
    ASSERT_NO_FATAL_FAILURE(startBesideQq());
    ASSERT_NO_FATAL_FAILURE(openPhrases());
    const auto nothingOf张三 = [&] {
        const QString all = (qq.recorded() + wechat.recorded() + group.recorded()).join(" | ");
        return !all.contains("张主任");
    };

    printed.clear();
    ASSERT_TRUE(wechat.command("activate"));
    ASSERT_TRUE(waitFor([&] { return dockedBeside(wechat.window()); })) << printed.toStdString();
    ASSERT_NO_FATAL_FAILURE(pressFirstSend());
    // Refused while 李四 is being read, or, had the reading been quicker, 李四's own values,
    // sent whole: the group chat comes to the front only once the send key went out, or
    // that key would land in it.
    EXPECT_TRUE(waitFor([&] {
        return hasPrinted("没有发送: 正在识别当前聊天对象") ||
               !wechat.recorded().filter(QRegularExpression("^enter ")).isEmpty();
    })) << printed.toStdString()
        << wechat.recorded().join(" | ").toStdString();
    screenshot("send-while-reading");
    EXPECT_TRUE(nothingOf张三()) << wechat.recorded().join(" | ").toStdString();
    ASSERT_TRUE(waitFor([&] { return hasPrinted("李四"); })) << printed.toStdString();

    printed.clear();
    ASSERT_TRUE(group.command("activate"));
    ASSERT_TRUE(waitFor([&] { return dockedBeside(group.window()); })) << printed.toStdString();
    ASSERT_NO_FATAL_FAILURE(pressFirstSend());
    EXPECT_TRUE(waitFor([&] {
        return hasPrinted("没有发送: 正在识别当前聊天对象") ||
               hasPrinted("没有发送: 当前聊天对象未识别");
    })) << printed.toStdString();
    // Once the strip has read as nothing, the sidebar says so and "发送" keeps refusing.
    ASSERT_TRUE(waitFor([&] { return hasPrinted("当前聊天对象未识别\n显示的是 李四 的资料"); }))
        << printed.toStdString();
    printed.clear();
    ASSERT_NO_FATAL_FAILURE(pressFirstSend());
    EXPECT_TRUE(waitFor([&] { return hasPrinted("没有发送: 当前聊天对象未识别"); }))
        << printed.toStdString();
    screenshot("send-into-unread-chat");
    QThread::msleep(300); // a paste, had one been made, reaches the record by now
    EXPECT_TRUE(group.recorded().isEmpty()) << group.recorded().join(" | ").toStdString();
    EXPECT_TRUE(qq.recorded().isEmpty()) << qq.recorded().join(" | ").toStdString();
    EXPECT_TRUE(nothingOf张三());
}
