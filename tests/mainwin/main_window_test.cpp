// Program start and the main window: the form, the window's set-up, its buttons, the
// watcher's signals, closing, and the shipped style sheet and icon.

#include "main_window_fixture.h"

#include "codes/common/console.h"
#include "codes/shell/style_sheet.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextCodec>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>
#include <thread>

namespace {

QString resource(const QString &name)
{
    return QStringLiteral(CN_RESOURCES "/") + name;
}

QString fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

// The text, weight and colour of the fragment of a tool tip paragraph that holds `text`.
struct Fragment {
    bool bold;
    QString color; // "" for the default colour
};

Fragment fragmentOf(const QTextBlock &block, const QString &text)
{
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.text().contains(text)) {
            const QTextCharFormat format = fragment.charFormat();
            return {format.fontWeight() >= QFont::DemiBold,
                    format.hasProperty(QTextFormat::ForegroundBrush)
                        ? format.foreground().color().name()
                        : QString()};
        }
    }
    ADD_FAILURE() << "no fragment " << text.toStdString();
    return {};
}

} // namespace

TEST(MainForm, BuildsTheSidebarLayout)
{
    QMainWindow window;
    Ui_MainWindow ui;
    ui.setupUi(&window);
    EXPECT_EQ(window.objectName(), QStringLiteral("MainWindow"));
    EXPECT_EQ(window.size(), QSize(228, 538));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("MainWindow"));
    EXPECT_EQ(window.centralWidget(), ui.centralwidget);
    EXPECT_EQ(ui.centralwidget->objectName(), QStringLiteral("centralwidget"));

    QVBoxLayout *vbox = ui.vbox_main;
    EXPECT_EQ(vbox->objectName(), QStringLiteral("vbox_main"));
    EXPECT_EQ(ui.centralwidget->layout(), vbox);
    EXPECT_EQ(vbox->contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_EQ(vbox->spacing(), 0);
    ASSERT_EQ(vbox->count(), 4);
    EXPECT_EQ(vbox->itemAt(0)->widget(), ui.tabw_main);
    EXPECT_EQ(vbox->itemAt(1)->layout(), ui.horizontalLayout_2);
    EXPECT_EQ(vbox->itemAt(2)->widget(), ui.bt_save);
    EXPECT_EQ(vbox->itemAt(3)->widget(), ui.bt_kjyj);

    QHBoxLayout *hbox = ui.horizontalLayout_2;
    EXPECT_EQ(hbox->objectName(), QStringLiteral("horizontalLayout_2"));
    EXPECT_EQ(hbox->contentsMargins(), QMargins(0, 0, 0, 0)); // -1 is 0 when nested
    EXPECT_EQ(hbox->spacing(), 0);
    ASSERT_EQ(hbox->count(), 1);
    EXPECT_EQ(hbox->itemAt(0)->widget(), ui.bt_excel);

    EXPECT_EQ(ui.tabw_main->objectName(), QStringLiteral("tabw_main"));
    EXPECT_EQ(ui.tabw_main->rowCount(), 0);
    EXPECT_EQ(ui.tabw_main->columnCount(), 0);
    const std::pair<QPushButton *, const char *> buttons[] = {
        {ui.bt_excel, "Excel表"}, {ui.bt_save, "保存修改"}, {ui.bt_kjyj, "快捷语句"}};
    for (const auto &[button, text] : buttons)
        EXPECT_EQ(button->text(), QString::fromUtf8(text)) << text;
    EXPECT_EQ(ui.bt_excel->objectName(), QStringLiteral("bt_excel"));
    EXPECT_EQ(ui.bt_save->objectName(), QStringLiteral("bt_save"));
    EXPECT_EQ(ui.bt_kjyj->objectName(), QStringLiteral("bt_kjyj"));
}

TEST(MainForm, ToolTipHasTheSevenParagraphsOfInstructions)
{
    QMainWindow window;
    Ui_MainWindow ui;
    ui.setupUi(&window);
    QTextDocument doc;
    doc.setHtml(ui.tabw_main->toolTip());
    ASSERT_EQ(doc.blockCount(), 7);
    const QStringList paragraphs = {
        "使用说明:",
        "1.首先请自己在excel表格中的第一行中设置好标签,随意多少个!然后重新运行软件!",
        "例如: 微信|姓|名||职位|留言|手机号|家庭住址|评分 等等\u2028",
        "2.Excel表如果点不开",
        "(说明你电脑默认的表格软件配置不对劲,那你就在文件夹datas中找到客户表格)\u2028",
        "3.所有的内容都可以直接编辑,编辑后,点击保存修改即可保存\u2028",
        "4.快捷语句(顾名思义就是可以存储一些常用的语句,支持使用变量)"};
    for (int i = 0; i < 7; ++i) {
        const QTextBlock block = doc.findBlockByNumber(i);
        EXPECT_EQ(block.text(), paragraphs[i]) << "paragraph " << i + 1;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const bool lineBreak = fragment.text() == QChar(QChar::LineSeparator);
            EXPECT_TRUE(lineBreak || fragment.charFormat().font().pointSize() == 11)
                << "paragraph " << i + 1;
        }
    }
    const auto expectFragment = [&](int paragraph, const char *text, bool bold, const char *color) {
        const Fragment f =
            fragmentOf(doc.findBlockByNumber(paragraph - 1), QString::fromUtf8(text));
        EXPECT_EQ(f.bold, bold) << text;
        EXPECT_EQ(f.color, QString::fromUtf8(color)) << text;
    };
    expectFragment(1, "使用说明", true, "#ff0000");
    expectFragment(2, "1.", true, "");
    expectFragment(2, "excel表格", false, "#0000ff");
    expectFragment(2, "标签", false, "#0000ff");
    expectFragment(2, "随意多少个", false, "");
    expectFragment(3, "例如", false, "#0000ff");
    expectFragment(4, "2.", true, "");
    expectFragment(4, "Excel表", false, "#0000ff");
    expectFragment(6, "3.", true, "");
    expectFragment(6, "内容", false, "#0000ff");
    expectFragment(7, "4.快捷语句", false, "");
}

TEST(MainWindow, IsTheAlwaysOnTopSidebarParkedAtTheRightEdge)
{
    MainWindowFixture f(QStringLiteral("contacts.xlsx"));
    ASSERT_TRUE(QFile::copy(resource("logo.ico"), QStringLiteral("logo.ico")));
    Init_window_main &c = f.start();
    QMainWindow *w = f.window;
    EXPECT_EQ(w->windowTitle(), QStringLiteral("客户备注"));
    const Qt::WindowFlags flags = w->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_FALSE(w->windowIcon().isNull());

    const int width = QGuiApplication::primaryScreen()->virtualGeometry().width();
    EXPECT_EQ(c.desktopWidth, width);
    EXPECT_EQ(w->pos(), QPoint(width - 2, 0));
    EXPECT_NE(c.windowHwind.load(), platform::kNoWindow);
    EXPECT_EQ(c.windowHwind.load(), w->winId());
    EXPECT_EQ(c.hwnd_kjyj.load(), platform::kNoWindow);
    EXPECT_EQ(c.imagePath, QStringLiteral("datas/dqyh.png"));
    EXPECT_TRUE(f.ui.tabw_main->horizontalHeader()->isHidden());
    EXPECT_TRUE(f.ui.tabw_main->verticalHeader()->isHidden());
    EXPECT_TRUE(f.ui.tabw_main->wordWrap());
    EXPECT_EQ(f.ui.bt_excel->toolTip(),
              QStringLiteral("你可以打开excel表格然后多增加几个标签,然后修改后重开软件"));
}

// At 100% and at 150% (the window and the style sheet's pixels grown alike), a long value
// wraps inside the value column in a row tall enough for all its lines, with no scroll bar
// across and no text cut short.
TEST(MainWindow, LongValuesWrapInsideTheValueColumn)
{
    const QString longValue =
        QStringLiteral("上海市浦东新区张江高科技园区碧波路 690 号 3 号楼 502 室, "
                       "ask for Ms. Li at the front desk");
    for (const int dpi : {96, 144}) {
        SCOPED_TRACE(dpi);
        MainWindowFixture f(QStringLiteral("contacts.xlsx"));
        f.desktop.setMonitors({});
        Init_window_main &c = f.start();
        QTableWidget *table = f.table();
        f.window->resize(228 * dpi / 96, 538 * dpi / 96);
        f.window->setStyleSheet(scaledStyleSheet(builtInStyleSheet(), dpi));
        f.window->show();
        QApplication::processEvents();
        c.showContact(QStringLiteral("张三"));
        f.edit(4, longValue);
        QApplication::processEvents();

        EXPECT_FALSE(table->horizontalScrollBar()->isVisible());
        EXPECT_LE(table->columnWidth(0) + table->columnWidth(1), table->viewport()->width());
        const QRect cell = table->visualRect(table->model()->index(4, 1));
        const int textWidth =
            cell.width() -
            2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
        const QRect needed = table->fontMetrics().boundingRect(QRect(0, 0, textWidth, 10000),
                                                               Qt::TextWordWrap, longValue);
        EXPECT_GT(needed.height(), table->fontMetrics().height()) << "more than one line";
        EXPECT_GE(table->rowHeight(4), needed.height());
    }
}

TEST(MainWindow, ClosingEndsTheEventLoopWithExitCodeZero)
{
    MainWindowFixture f(QStringLiteral("contacts.xlsx"));
    Init_window_main &c = f.start();
    f.window->show();
    c.open_kjyj(); // an open phrase window goes with the program
    ASSERT_TRUE(c.init_ui_kjyj);
    QGuiApplication::setQuitOnLastWindowClosed(false); // only the close handler may end it
    QTimer::singleShot(0, f.window, [&] { f.window->close(); });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    watchdog.start(10000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(f.window.isNull()); // closed and deleted
    QGuiApplication::setQuitOnLastWindowClosed(true);
}

TEST(MainWindow, SettingsDialogInFrontKeepsTheWindowShown)
{
    MainWindowFixture f(QStringLiteral("contacts.xlsx"));
    Init_window_main &c = f.start();
    f.window->show();
    QAction *settings = nullptr;
    for (QAction *entry : f.window->actions())
        if (entry->text() == QStringLiteral("识别设置"))
            settings = entry;
    ASSERT_NE(settings, nullptr);
    const platform::WindowHandle mainHandle = c.windowHwind;
    std::vector<platform::FakeEvent> seen;
    // Runs inside the dialog's own event loop; the watcher passes on its thread meanwhile.
    QTimer::singleShot(0, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        const platform::WindowHandle handle = dialog->winId();
        platform::FakeWindow front;
        front.title = "识别设置";
        front.ownProcess = true; // what the real back ends answer for it
        f.desktop.addWindow(front, handle);
        f.desktop.clearEvents();
        f.desktop.setForeground(handle);
        const auto shownOrHidden = [](const platform::FakeEvent &e) {
            return e.call == platform::FakeCall::Show || e.call == platform::FakeCall::Hide;
        };
        f.desktop.waitForEvents(
            [&](const std::vector<platform::FakeEvent> &events) {
                seen.clear();
                std::copy_if(events.begin(), events.end(), std::back_inserter(seen), shownOrHidden);
                return !seen.empty();
            },
            std::chrono::seconds(5));
        dialog->close();
    });
    settings->trigger();
    ASSERT_FALSE(seen.empty()) << "the watcher made no pass";
    EXPECT_EQ(seen[0].call, platform::FakeCall::Show);
    EXPECT_EQ(seen[0].window, mainHandle);
}

TEST(MainWindow, ExcelButtonOpensTheWorkbookByItsAbsolutePath)
{
    MainWindowFixture f(QStringLiteral("contacts.xlsx"));
    f.start();
    f.ui.bt_excel->click();
    const std::string path = (QDir::currentPath() + "/datas/客户信息.xlsx").toStdString();
    EXPECT_EQ(f.desktop.eventLines({platform::FakeCall::OpenFile}),
              std::vector<std::string>({"open " + path}));
#ifndef _WIN32
    // In a locale of another encoding the opener gets the bytes Qt names the file by.
    QTextCodec *const locale = QTextCodec::codecForLocale();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("GB18030"));
    f.ui.bt_excel->click();
    const QByteArray localBytes = QFile::encodeName(QDir::currentPath() + "/datas/客户信息.xlsx");
    QTextCodec::setCodecForLocale(locale);
    ASSERT_NE(localBytes.toStdString(), path);
    EXPECT_EQ(f.desktop.eventLines({platform::FakeCall::OpenFile}).back(),
              "open " + localBytes.toStdString());
#endif

    f.desktop.setOpenFails(true);
    f.ui.bt_excel->click();
    EXPECT_EQ(f.printed.size(), 1); // a diagnostic line, no pop-up
    EXPECT_TRUE(f.alerts().isEmpty());
}

TEST(MainWindow, WatcherSignalsAreServedOnTheGuiThreadInOrder)
{
    MainWindowFixture f(QStringLiteral("contacts.xlsx"));
    Init_window_main &c = f.start();
    const QPoint parked = f.window->pos();
    const ChatSighting first{7, 1, ChatNameState::Named}, second{7, 2, ChatNameState::Named};
    std::thread watcher([&] {
        emit c.move_sg->move_sg(100, 50, 800, 600);
        emit c.move_sg->chat_sg(first);
        emit c.move_sg->name_sg(QStringLiteral("李四"), first);
        emit c.move_sg->chat_sg(second);
        emit c.move_sg->name_sg(QStringLiteral("王五"), second);
    });
    watcher.join();
    // Queued: nothing ran on the watcher's thread.
    EXPECT_EQ(c.rowSelection, 0);
    EXPECT_EQ(f.window->pos(), parked);
    QCoreApplication::processEvents();
    EXPECT_EQ(c.rowSelection, 7);
    EXPECT_EQ(f.values().first(), QStringLiteral("王五"));
    EXPECT_EQ(f.window->pos(), QPoint(900, 50)); // docked at the chat window's right edge
    EXPECT_EQ(f.notInFrontLine(), QString()) << "the contact is the chat's";
}

TEST(MainWindow, NotesTableIsMarkedWhileItsContactIsNotTheChatsInFront)
{
    const ChatSighting qq{5, 10, ChatNameState::Named};
    const struct {
        const char *what;
        ChatSighting front;
        QString line;
    } cases[] = {
        {"its own chat in front", qq, {}},
        {"another chat, name being read",
         {6, 11, ChatNameState::Reading},
         "正在识别当前聊天对象\n显示的仍是 张三 的资料"},
        {"another chat, name read and on its way",
         {6, 11, ChatNameState::Named},
         "正在识别当前聊天对象\n显示的仍是 张三 的资料"},
        {"another chat, blank name strip",
         {6, 11, ChatNameState::Unread},
         "当前聊天对象未识别\n显示的是 张三 的资料，不是当前聊天对象"},
        {"the same window showing another conversation",
         {5, 12, ChatNameState::Unread},
         "当前聊天对象未识别\n显示的是 张三 的资料，不是当前聊天对象"},
        {"back to its own chat", qq, {}},
    };
    MainWindowFixture f(QStringLiteral("contacts.xlsx"));
    Init_window_main &c = f.start();
    emit c.move_sg->chat_sg({6, 9, ChatNameState::Reading});
    QCoreApplication::processEvents();
    EXPECT_EQ(f.notInFrontLine(), QString()) << "no contact shown yet: nothing to mistake";
    c.showContact(QStringLiteral("张三"), qq);
    for (const auto &k : cases) {
        emit c.move_sg->chat_sg(k.front);
        QCoreApplication::processEvents();
        EXPECT_EQ(f.notInFrontLine(), k.line) << k.what;
        EXPECT_EQ(f.table()->styleSheet().isEmpty(), k.line.isEmpty()) << k.what << ": greyed";
        EXPECT_EQ(f.values().first(), QStringLiteral("张三")) << k.what;
    }
}

TEST(StyleSheet, PixelLengthsGrowWithTheDisplayScaleAndNothingElseChanges)
{
    const QString sheet = QStringLiteral(
        "QPushButton { min-height: 26px; padding: 2px 8px; border: 1px solid #d9dee4; "
        "font-size: 9pt; background: rgba(31, 41, 51, 225); margin: 0; } "
        "QLabel#noteOverlay { padding: 6px 8px; } /* 12px */");
    EXPECT_EQ(scaledStyleSheet(sheet, 96), sheet);
    EXPECT_EQ(scaledStyleSheet(sheet, 144),
              QStringLiteral(
                  "QPushButton { min-height: 39px; padding: 3px 12px; border: 2px solid #d9dee4; "
                  "font-size: 9pt; background: rgba(31, 41, 51, 225); margin: 0; } "
                  "QLabel#noteOverlay { padding: 9px 12px; } /* 18px */"));
    EXPECT_TRUE(scaledStyleSheet(sheet, 120).contains(QStringLiteral("min-height: 33px")));
    EXPECT_TRUE(scaledStyleSheet(sheet, 192).contains(QStringLiteral("padding: 4px 16px")));
}

TEST(StyleSheet, WorkingDirectoryCopyWinsElseTheBuiltInOne)
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    QStringList printed;
    setPrintSink([&](const QString &line) { printed << line; });

    const QString shipped = fileText(resource("qss/main.qss"));
    ASSERT_FALSE(shipped.isEmpty());
    EXPECT_EQ(builtInStyleSheet(), shipped);
    EXPECT_EQ(loadStyleSheet(), shipped); // no qss folder
    EXPECT_EQ(printed.size(), 1);

    QDir().mkpath(QStringLiteral("qss/main.qss")); // a folder where the file should be
    EXPECT_EQ(loadStyleSheet(), shipped);
    EXPECT_EQ(printed.size(), 2);
    QDir().rmdir(QStringLiteral("qss/main.qss"));

    QFile own(QStringLiteral("qss/main.qss"));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("QPushButton { color: red; }\r\n");
    own.close();
    EXPECT_EQ(loadStyleSheet(), QStringLiteral("QPushButton { color: red; }\r\n"));
    EXPECT_EQ(printed.size(), 2);

    setPrintSink({});
    QDir::setCurrent(previous);
}

TEST(Logo, HoldsTheFourIconSizes)
{
    QImageReader reader(resource("logo.ico"));
    ASSERT_EQ(reader.imageCount(), 4) << reader.errorString().toStdString();
    QList<int> sizes;
    for (int i = 0; i < reader.imageCount(); ++i) {
        ASSERT_TRUE(reader.jumpToImage(i));
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << i;
        EXPECT_EQ(image.width(), image.height());
        EXPECT_EQ(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255);
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0); // rounded corners
        sizes << image.width();
    }
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, QList<int>({16, 32, 48, 256}));
}
