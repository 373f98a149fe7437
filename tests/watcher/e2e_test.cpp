// The real program under Xvfb + openbox beside the stand-in chat application: it docks at
// the chat window's right edge, follows it, shows the open contact's row and hides when
// another application comes to the front.
// Arguments: the program to run.

#include "fake_chat_process.h"
#include "main_window_pixels.h"
#include "platform/desktop.h"
#include "x_probe.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using platform::Rect;

namespace {

QString programPath;

// Waits for `done`, serving this process's events, for at most `limit`.
bool eventually(const std::function<bool()> &done, std::chrono::milliseconds limit = 15s)
{
    QDeadlineTimer deadline(limit);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(20);
    }
    return true;
}

QString runPython(const QString &script, const QStringList &args)
{
    // Debian's interpreter, which has python3-openpyxl, before any other on the path.
    const QString interpreter = QFileInfo::exists(QStringLiteral("/usr/bin/python3"))
                                    ? QStringLiteral("/usr/bin/python3")
                                    : QStringLiteral("python3");
    QProcess python;
    python.start(interpreter, QStringList{QStringLiteral("-c"), script} + args);
    python.waitForFinished(30000);
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QString::fromUtf8(python.readAllStandardOutput());
}

// The workbook as a spreadsheet application would have written it: numbers, dates, truth
// values and empty cells beside the texts.
void writeWorkbook(const QString &path)
{
    runPython(
        QStringLiteral("import sys, datetime, openpyxl\n"
                       "d = datetime.datetime\n"
                       "wb = openpyxl.Workbook(); ws = wb.active\n"
                       "for row in [['微信', '姓', '电话', '评分', '生日', '会员'],\n"
                       "            ['张三', '张', 13800000001, 4.5, d(1990, 5, 6), True],\n"
                       "            ['李四', '李', 13800000002, None, d(1985, 1, 2), False],\n"
                       "            ['王五', '王', 13800000003, 3, None, True]]:\n"
                       "    ws.append(row)\n"
                       "wb.save(sys.argv[1])\n"),
        {path});
}

// Each row as its cells, "type:value" or empty, joined by "|", and the frozen pane's cell last.
QStringList readWorkbook(const QString &path)
{
    const QString out = runPython(
        QStringLiteral("import sys, openpyxl\n"
                       "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                       "for row in ws.iter_rows(values_only=True):\n"
                       "    print('|'.join('' if v is None else type(v).__name__ + ':' + str(v)\n"
                       "                   for v in row))\n"
                       "print('frozen ' + str(ws.freeze_panes))\n"),
        {path});
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

const QStringList kRowsAsWritten{
    QStringLiteral("str:微信|str:姓|str:电话|str:评分|str:生日|str:会员"),
    QStringLiteral(
        "str:张三|str:张|int:13800000001|float:4.5|datetime:1990-05-06 00:00:00|bool:True"),
    QStringLiteral("str:李四|str:李|int:13800000002||datetime:1985-01-02 00:00:00|bool:False"),
    QStringLiteral("str:王五|str:王|int:13800000003|int:3||bool:True")};

FakeChatProcess::Options chatWindow(const QString &title, const QString &wmClass,
                                    QRect rect = QRect(100, 50, 700, 600))
{
    return {title, wmClass, rect, {}, {}, {}};
}

// A WeChat window whose name strip shows `contact`.
FakeChatProcess::Options weChatShowing(const QString &contact)
{
    return {QStringLiteral("微信"),   QStringLiteral("WeChat,WeChatMainWndForPC"),
            QRect(100, 50, 700, 600), contact,
            QRect(329, 23, 350, 30),  {}};
}

class ProgramE2E : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        ASSERT_TRUE(QDir(work.path()).mkpath(QStringLiteral("datas")));
        workbook = work.filePath(QStringLiteral("datas/客户信息.xlsx"));
        writeWorkbook(workbook);
    }
    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    void startProgram()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CN_OCR_ENGINE"), QStringLiteral("local"));
        env.insert(QStringLiteral("HOME"), work.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), work.filePath(QStringLiteral("config")));
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(work.path());
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(programPath, QStringList());
        ASSERT_TRUE(program.waitForStarted(10000)) << program.errorString().toStdString();
        ASSERT_TRUE(eventually([&] { return (sidebar = findWindow("客户备注")) != 0; }))
            << "no window titled 客户备注";
        // The window exists before it is shown. The window manager gives a new window the
        // front, unless another one holds it; a chat window activated before that would
        // lose the front to the sidebar again, so wait (bounded) for it.
        eventually([&] { return desktop.foregroundWindow() == sidebar; }, 3s);
    }
    platform::WindowHandle findWindow(const char *title)
    {
        QProcess search;
        search.start(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--name"),
                      QStringLiteral("^%1$").arg(QString::fromUtf8(title))});
        search.waitForFinished(5000);
        return QString::fromUtf8(search.readAllStandardOutput()).section('\n', 0, 0).toULongLong();
    }
    QStringList printed()
    {
        output += QString::fromUtf8(program.readAllStandardOutput());
        return output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    bool printedLine(const std::function<bool(const QString &)> &test)
    {
        const QStringList lines = printed();
        return std::any_of(lines.begin(), lines.end(), test);
    }
    QSize clientSize(platform::WindowHandle window)
    {
        const auto size = windowClientSize(window);
        return QSize(size.first, size.second);
    }
    Rect rect(platform::WindowHandle window) { return desktop.windowRect(window).value_or(Rect{}); }
    // The sidebar's frame stands at the chat window's right edge, adjusted by (dx, dy, dw).
    bool dockedBeside(platform::WindowHandle chat, int dx = 0, int dy = 0, int dw = 0)
    {
        const Rect chatRect = rect(chat);
        const Rect ours = rect(sidebar);
        return windowViewable(sidebar) && ours.x == chatRect.x + dx + chatRect.width + dw &&
               ours.y == chatRect.y + dy;
    }
    // Clicks the sidebar `fromBottom` pixels above its bottom edge, in the middle: the
    // buttons "保存修改" and "快捷语句" stand last, one above the other. Docking moves the
    // sidebar and then resizes it, so it aims once the frame and client area have held
    // still for a few reads: a point taken between the two misses the buttons.
    void clickSidebar(int fromBottom)
    {
        const auto geometry = [&] { return std::make_pair(rect(sidebar), clientSize(sidebar)); };
        auto last = geometry();
        int unchanged = 0;
        EXPECT_TRUE(eventually([&] {
            const auto now = geometry();
            unchanged = now == last ? unchanged + 1 : 0;
            last = now;
            return unchanged >= 5;
        })) << "the sidebar kept moving";
        const Rect ours = rect(sidebar);
        clickAt(ours.x + ours.width / 2, ours.y + ours.height - fromBottom);
    }
    void pressSave() { clickSidebar(48); }
    void pressPhrases() { clickSidebar(15); }
    // Types "Zh" as the shown contact's 姓, clicks into the chat window as a user going back
    // to the conversation would, lets `passes` go by there, and presses "保存修改": the file
    // then holds the new 姓 in the contact's row (`row` of kRowsAsWritten) and every other
    // cell as it was, of the same type.
    void expectEditKeptAndSaved(platform::WindowHandle chat, int row,
                                const std::function<void()> &passes)
    {
        const auto [clientX, clientY] = windowClientOrigin(sidebar);
        const QSize client = clientSize(sidebar);
        std::vector<int> rows;
        ASSERT_TRUE(eventually([&] {
            rows = pixels::tableRowMiddles(desktop, sidebar, client.width(), client.height());
            return rows.size() >= 6;
        })) << rows.size()
            << " rows";
        const int cellX = clientX + client.width() - 30;
        clickAt(cellX, clientY + rows[1]); // 姓's value
        ASSERT_TRUE(eventually([&] { return desktop.foregroundWindow() == sidebar; }));
        clickAt(cellX, clientY + rows[1]);
        // A click on the current cell opens its editor once the double-click time is over;
        // keys typed before would start an editor of their own that this one replaces.
        QThread::msleep(800);
        for (const char32_t c : std::u32string(U"Zh"))
            ASSERT_TRUE(desktop.input().typeCharacter(c));
        const Rect chatRect = rect(chat);
        clickAt(chatRect.x + chatRect.width / 2, chatRect.y + chatRect.height / 2);
        ASSERT_TRUE(eventually([&] { return desktop.foregroundWindow() == chat; }));
        passes();

        const QByteArray before = fileBytes(workbook);
        pressSave();
        ASSERT_TRUE(eventually([&] { return fileBytes(workbook) != before; }));
        QStringList expected = kRowsAsWritten;
        QStringList cells = expected[row].split(QLatin1Char('|'));
        cells[1] = QStringLiteral("str:Zh");
        expected[row] = cells.join(QLatin1Char('|'));
        expected << QStringLiteral("frozen B2");
        EXPECT_EQ(readWorkbook(workbook).join(QLatin1Char('\n')).toStdString(),
                  expected.join(QLatin1Char('\n')).toStdString())
            << printed().join(QLatin1Char('\n')).toStdString();
    }
    void clickAt(int x, int y)
    {
        desktop.input().moveCursor(x, y);
        desktop.input().mouseButton(platform::MouseButton::Left, true);
        desktop.input().mouseButton(platform::MouseButton::Left, false);
    }
    static QByteArray fileBytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir work;
    QString workbook;
    QProcess program;
    QString output;
    platform::WindowHandle sidebar = 0;
    platform::Desktop &desktop = platform::systemDesktop();
};

TEST_F(ProgramE2E, DocksBesideWeChatFollowsItAndShowsTheRecognizedContact)
{
    FakeChatProcess wechat;
    ASSERT_TRUE(wechat.start(weChatShowing(QStringLiteral("王五"))))
        << wechat.error().toStdString();
    startProgram();
    ASSERT_TRUE(wechat.command(QStringLiteral("activate")));
    EXPECT_TRUE(eventually([&] { return dockedBeside(wechat.window()); }));
    // The strip was read by the local engine and its result printed.
    EXPECT_TRUE(eventually([&] {
        return printedLine([](const QString &l) { return l.contains(QStringLiteral("王五")); });
    })) << printed().join('\n').toStdString();

    // Passes beside an OCR-read chat with an unchanged strip hand over nothing.
    expectEditKeptAndSaved(wechat.window(), 3, [] { QThread::msleep(1000); });

    ASSERT_TRUE(wechat.command(QStringLiteral("activate")));
    ASSERT_TRUE(wechat.command(QStringLiteral("move 250 120")));
    EXPECT_TRUE(eventually([&] { return rect(wechat.window()).x == 250; }));
    EXPECT_TRUE(eventually([&] { return dockedBeside(wechat.window()); }))
        << "sidebar at " << rect(sidebar).x << "," << rect(sidebar).y;

    // Closing the sidebar while the watcher reads a new strip ends the program cleanly.
    ASSERT_TRUE(wechat.command(QStringLiteral("activate")));
    ASSERT_TRUE(wechat.command(QStringLiteral("name 李四")));
    requestClose(sidebar);
    ASSERT_TRUE(program.waitForFinished(10000)) << "still running after the close";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

// The display's scale as desktop settings give it (Xft.dpi in the resources, as xrdb sets
// it) for programs started from now on; back to none when this goes.
class DisplayScale {
public:
    explicit DisplayScale(int dpi) { load(QStringLiteral("Xft.dpi:\t%1\n").arg(dpi)); }
    ~DisplayScale() { load(QString()); }
    DisplayScale(const DisplayScale &) = delete;
    DisplayScale &operator=(const DisplayScale &) = delete;

private:
    static void load(const QString &resources)
    {
        QProcess xrdb;
        xrdb.start(QStringLiteral("xrdb"), {QStringLiteral("-load"), QStringLiteral("-")});
        xrdb.write(resources.toUtf8());
        xrdb.closeWriteChannel();
        xrdb.waitForFinished(5000);
        EXPECT_EQ(xrdb.exitCode(), 0);
    }
};

// At 150% the sidebar is taken 45 pixels (30 at 100%) shorter than the chat window, the
// strip is read from the scaled region, and the sidebar's own width has grown with its fonts.
TEST_F(ProgramE2E, AtTheDisplaysScaleTheSidebarDocksWithTheScaledDistances)
{
    const DisplayScale scale(144);
    FakeChatProcess wechat;
    ASSERT_TRUE(wechat.start({QStringLiteral("微信"),
                              QStringLiteral("WeChat,WeChatMainWndForPC"),
                              QRect(100, 50, 1000, 600),
                              QStringLiteral("王五"),
                              QRect(494, 35, 525, 45),
                              {}}))
        << wechat.error().toStdString();
    startProgram();
    ASSERT_TRUE(wechat.command(QStringLiteral("activate")));
    EXPECT_TRUE(eventually([&] {
        return dockedBeside(wechat.window()) &&
               clientSize(sidebar).height() == rect(wechat.window()).height - 45;
    })) << "sidebar client "
        << clientSize(sidebar).height() << ", chat window " << rect(wechat.window()).height;
    EXPECT_EQ(clientSize(sidebar).width(), 342); // 228 at 100%
    EXPECT_TRUE(eventually([&] {
        return printedLine([](const QString &l) { return l.contains(QStringLiteral("王五")); });
    })) << printed().join('\n').toStdString();
}

TEST_F(ProgramE2E, BesideAMaximizedChatWindowTheSidebarStaysOnScreen)
{
    FakeChatProcess wechat;
    ASSERT_TRUE(wechat.start(weChatShowing(QStringLiteral("王五"))))
        << wechat.error().toStdString();
    ASSERT_TRUE(wechat.command(QStringLiteral("maximize")));
    ASSERT_TRUE(eventually([&] { return rect(wechat.window()).width >= 1600; }));
    startProgram();
    ASSERT_TRUE(wechat.command(QStringLiteral("activate")));
    // No room on either side: inside the screen's right edge (1600 x 1000), over the chat.
    const auto onScreen = [&] {
        const Rect ours = rect(sidebar);
        return windowViewable(sidebar) && ours.width > 0 && ours.x >= 0 && ours.y >= 0 &&
               ours.x + ours.width <= 1600 && ours.y + ours.height <= 1000 &&
               ours.x + ours.width >= 1590;
    };
    EXPECT_TRUE(eventually(onScreen)) << "sidebar at " << rect(sidebar).x << "," << rect(sidebar).y
                                      << " " << rect(sidebar).width << "x" << rect(sidebar).height;
    EXPECT_TRUE(eventually([&] {
        return printedLine([](const QString &l) { return l.contains(QStringLiteral("王五")); });
    })) << printed().join('\n').toStdString();
    expectEditKeptAndSaved(wechat.window(), 3, [] { QThread::msleep(1000); });
}

TEST_F(ProgramE2E, PhraseWindowStandsBesideTheSidebarWhenTheChatWindowMoves)
{
    FakeChatProcess wechat;
    ASSERT_TRUE(wechat.start(
        chatWindow(QStringLiteral("微信"), QStringLiteral("WeChat,WeChatMainWndForPC"))));
    startProgram();
    ASSERT_TRUE(wechat.command(QStringLiteral("activate")));
    ASSERT_TRUE(eventually([&] { return dockedBeside(wechat.window()); }));
    pressPhrases();
    platform::WindowHandle phrase = 0;
    ASSERT_TRUE(eventually([&] { return (phrase = findWindow("快捷语句")) != 0; }));

    ASSERT_TRUE(eventually([&] { return rect(phrase).width > 0; }));
    const int phraseWidth = rect(phrase).width;

    // Outer rectangle: x = sidebar frame x + its client width - 5, the sidebar's y, the
    // phrase window's own width, the sidebar's client height + 38 high.
    const auto expected = [&] {
        const Rect ours = rect(sidebar);
        const QSize client = clientSize(sidebar);
        return Rect{ours.x + client.width() - 5, ours.y, phraseWidth, client.height() + 38};
    };
    ASSERT_TRUE(wechat.command(QStringLiteral("activate")));
    for (const char *move : {"move 60 80", "move 90 40"}) {
        ASSERT_TRUE(wechat.command(QString::fromLatin1(move)));
        EXPECT_TRUE(eventually([&] {
            return dockedBeside(wechat.window()) && windowViewable(phrase) &&
                   rect(phrase) == expected();
        })) << move
            << ": phrase window at " << rect(phrase).x << "," << rect(phrase).y << " "
            << rect(phrase).width << "x" << rect(phrase).height << ", expected " << expected().x
            << "," << expected().y << " " << expected().width << "x" << expected().height;
    }
}

TEST_F(ProgramE2E, QqTitleShowsTheContactBeforeDeng)
{
    FakeChatProcess qq;
    ASSERT_TRUE(
        qq.start(chatWindow(QStringLiteral("张三等3人"), QStringLiteral("QQ,TXGuiFoundation"),
                            QRect(100, 50, 700, 600))))
        << qq.error().toStdString();
    startProgram();
    ASSERT_TRUE(qq.command(QStringLiteral("activate")));
    EXPECT_TRUE(eventually([&] { return dockedBeside(qq.window(), 0, 6, -8); }));
    EXPECT_TRUE(eventually(
        [&] { return printedLine([](const QString &l) { return l == QStringLiteral("张三"); }); }));
    // Every pass beside QQ hands the title's name over again.
    const auto namesHandedOver = [&] { return printed().count(QStringLiteral("张三")); };
    expectEditKeptAndSaved(qq.window(), 1, [&] {
        const int before = namesHandedOver();
        EXPECT_TRUE(eventually([&] { return namesHandedOver() >= before + 3; }));
    });
}

TEST_F(ProgramE2E, AnotherApplicationInFrontHidesTheSidebar)
{
    FakeChatProcess qq;
    ASSERT_TRUE(qq.start(chatWindow(QStringLiteral("李四"), QStringLiteral("QQ,TXGuiFoundation"),
                                    QRect(100, 50, 700, 600))));
    FakeChatProcess editor;
    ASSERT_TRUE(editor.start(chatWindow(QStringLiteral("记事本"), QStringLiteral("editor,Editor"),
                                        QRect(900, 300, 400, 300))));
    startProgram();
    ASSERT_TRUE(qq.command(QStringLiteral("activate")));
    ASSERT_TRUE(eventually([&] { return dockedBeside(qq.window(), 0, 6, -8); }));

    ASSERT_TRUE(editor.command(QStringLiteral("activate")));
    ASSERT_TRUE(eventually([&] { return desktop.foregroundWindow() == editor.window(); }));
    // One pass is 0.3 s apart from the next; allow for a loaded machine.
    EXPECT_TRUE(eventually([&] { return !windowViewable(sidebar); }, 2s));

    ASSERT_TRUE(qq.command(QStringLiteral("activate")));
    EXPECT_TRUE(eventually([&] { return dockedBeside(qq.window(), 0, 6, -8); }));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM\n", argv[0]);
        return 2;
    }
    programPath = QString::fromLocal8Bit(argv[1]);
    return RUN_ALL_TESTS();
}
