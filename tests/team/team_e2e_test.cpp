// Two agents, each running the real program on a desktop of its own beside a stand-in QQ
// window of the same customer, share the team's store on the test server: what one types
// and saves reaches the other's open sidebar within moments.
#include "codes/team/team_store.h"
#include "fake_chat_process.h"
#include "main_window_pixels.h"
#include "platform/desktop.h"
#include "team_server.h"
#include "x_tools.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using xtools::click;
using xtools::geometryOf;
using xtools::run;
using xtools::waitFor;

namespace {

const QStringList kLabels{"微信", "姓名", "职位", "电话"};

// Another Xvfb display with openbox, as a second agent's desktop, for as long as it lives.
class SecondDesktop {
public:
    bool start(const QString &folder)
    {
        const QString file = folder + "/display";
        session.start(QStringLiteral(CN_X_SESSION),
                      {"sh", "-c", "echo \"$DISPLAY\" > \"$0\"; read unused", file});
        return waitFor([&] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) && !(display = f.readAll().trimmed()).isEmpty();
        });
    }
    ~SecondDesktop()
    {
        session.closeWriteChannel(); // ends `read`; the session then stops its servers
        session.waitForFinished(10000);
    }
    QProcess session;
    QByteArray display;
};

QProcessEnvironment agentEnvironment(const QString &who, const QByteArray &display)
{
    const team::TeamSettings s = team_test::agent(who);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromUtf8(display));
    env.insert("CN_TEAM", "on");
    env.insert("CN_TEAM_HOST", s.host);
    env.insert("CN_TEAM_PORT", QString::number(s.port));
    env.insert("CN_TEAM_DATABASE", s.database);
    env.insert("CN_TEAM_USER", s.user);
    env.insert("CN_TEAM_PASSWORD", s.password);
    env.insert("CN_TEAM_CA_FILE", s.caFile);
    env.insert("CN_OCR_ENGINE", "local");
    return env;
}

// The real program for one agent, in a working folder of its own, and what it printed.
struct Agent {
    QTemporaryDir work;
    QProcess program;
    QByteArray printed;
    void start(const QString &who, const QByteArray &display)
    {
        program.setWorkingDirectory(work.path());
        program.setProcessEnvironment(agentEnvironment(who, display));
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QStringLiteral(CN_PROGRAM), QStringList());
    }
    bool hasPrinted(const QString &text)
    {
        printed += program.readAll();
        return QString::fromUtf8(printed).contains(text);
    }
    ~Agent()
    {
        program.kill();
        program.waitForFinished(5000);
    }
};

FakeChatProcess::Options qqWindow(const QString &contact)
{
    FakeChatProcess::Options options;
    options.title = contact;
    options.wmClass = "TXGuiFoundation";
    options.rect = {100, 80, 700, 600};
    return options;
}

} // namespace

TEST(TeamE2E, WhatOneAgentSavesTheOtherSeesInItsOpenSidebar)
{
    auto opened = team::TeamStore::open(team_test::agent("a").connectionParameters());
    ASSERT_TRUE(opened) << opened.status().error;
    const auto store = std::move(*opened);
    ASSERT_TRUE(store->addMissingLabels(kLabels));
    const QString contact = team_test::uniqueName("张三");

    // Agent b, on the second desktop, has the customer's conversation open.
    QTemporaryDir folder;
    SecondDesktop desktopB;
    ASSERT_TRUE(desktopB.start(folder.path()));
    const QByteArray displayA = qgetenv("DISPLAY");
    qputenv("DISPLAY", desktopB.display);
    FakeChatProcess chatB;
    const bool chatStarted = chatB.start(qqWindow(contact));
    qputenv("DISPLAY", displayA);
    ASSERT_TRUE(chatStarted) << chatB.error().toStdString();
    Agent b;
    b.start("b", desktopB.display);
    ASSERT_TRUE(b.program.waitForStarted(10000));
    ASSERT_TRUE(waitFor([&] {
        chatB.command("activate");
        return b.hasPrinted(contact);
    })) << b.printed.toStdString();

    // Agent a, on this desktop, types the position and saves.
    FakeChatProcess chatA;
    ASSERT_TRUE(chatA.start(qqWindow(contact))) << chatA.error().toStdString();
    Agent a;
    a.start("a", displayA);
    platform::Desktop &desktop = platform::systemDesktop();
    platform::WindowHandle sidebar = 0;
    ASSERT_TRUE(waitFor([&] {
        const platform::WindowHandle front = desktop.foregroundWindow();
        if (front && desktop.windowTitle(front) == "客户备注")
            sidebar = front;
        return sidebar != 0;
    })) << a.printed.toStdString();
    ASSERT_TRUE(chatA.command("activate"));
    ASSERT_TRUE(waitFor([&] { return a.hasPrinted(contact); })) << a.printed.toStdString();
    QRect client;
    ASSERT_TRUE(waitFor([&] {
        client = geometryOf(sidebar);
        return client.left() >= 790 && client.left() < 1000;
    }));
    std::vector<int> rows;
    ASSERT_TRUE(waitFor([&] {
        return (rows = pixels::tableRowMiddles(desktop, sidebar, client.width(), client.height()))
                   .size() >= 4;
    })) << rows.size()
        << " rows";
    const QPoint position = client.topLeft() + QPoint(client.width() - 40, rows[2]);
    click(position);
    ASSERT_TRUE(waitFor([&] { return desktop.foregroundWindow() == sidebar; }));
    QThread::msleep(800); // past the double-click time, so the next click opens the editor
    click(position);
    run("xdotool", {"type", "--delay", "20", "zongjian"});
    run("xdotool", {"key", "Return"});
    std::optional<int> save;
    ASSERT_TRUE(waitFor([&] {
        return (save = pixels::saveButtonMiddle(desktop, sidebar, client.width(), client.height()))
            .has_value();
    }));
    click(client.topLeft() + QPoint(client.width() / 2, *save));
    ASSERT_TRUE(waitFor([&] { return a.hasPrinted("已保存"); })) << a.printed.toStdString();

    // The store holds it, by agent a, and agent b's sidebar was refreshed with it.
    auto saved = store->find(contact);
    ASSERT_TRUE(saved && *saved);
    EXPECT_EQ((*saved)->values.value(2), "zongjian");
    EXPECT_TRUE(waitFor([&] { return b.hasPrinted(contact + " 已由 agent_a 更新"); }, 5000))
        << b.printed.toStdString();
}
