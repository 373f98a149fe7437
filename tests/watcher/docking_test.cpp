// Docking the main window (offscreen widgets) and placing the phrase window (fake desktop).

#include "codes/common/console.h"
#include "codes/watching/docking.h"
#include "platform/fake/fake_desktop.h"

#include <QMainWindow>
#include <gtest/gtest.h>

using platform::FakeCall;
using platform::Rect;

namespace {

class DockingTest : public testing::Test {
protected:
    void SetUp() override
    {
        setPrintSink([this](const QString &line) { printed.push_back(line); });
        main.resize(228, 538);
        main.show();
    }
    void TearDown() override { setPrintSink({}); }

    // A phrase window the fake desktop knows under the widget's native handle; its outer
    // width is `frameWidth` more than its client width (0: the system reports no frame).
    platform::WindowHandle openPhraseWindow(int frameWidth = 0)
    {
        phrase.resize(297, 539);
        phrase.show();
        const auto handle = platform::WindowHandle(phrase.winId());
        platform::FakeWindow window;
        window.title = "快捷语句";
        if (frameWidth > 0)
            window.rect = {0, 0, 297 + frameWidth, 539 + 30};
        desktop.addWindow(window, handle);
        return handle;
    }
    std::vector<std::string> placements() const
    {
        return desktop.eventLines({FakeCall::PlaceTopmost});
    }

    QMainWindow main;
    QWidget phrase;
    platform::FakeDesktop desktop;
    std::vector<QString> printed;
};

TEST_F(DockingTest, MainWindowDocksAtTheRequestsRightEdge)
{
    struct Case {
        const char *what;
        Rect request;
        QPoint frame;
        int clientHeight;
    };
    const Case cases[] = {
        {"WeChat at (100, 50) 800 x 600", {100, 50, 800, 600}, {900, 50}, 570},
        {"QQ at (100, 50) 800 x 600 after adjustment", {100, 56, 792, 586}, {892, 56}, 556},
    };
    for (const Case &c : cases) {
        printed.clear();
        docking::dock(main, desktop, nullptr, c.request);
        EXPECT_EQ(main.pos(), c.frame) << c.what;
        EXPECT_EQ(main.height(), c.clientHeight) << c.what;
        EXPECT_EQ(main.width(), 228) << c.what;
        // Without a phrase window each move prints one line.
        ASSERT_EQ(printed.size(), 1u) << c.what;
        EXPECT_TRUE(printed[0].endsWith(QStringLiteral(" move_winidow"))) << c.what;
    }
}

TEST_F(DockingTest, UnchangedRequestsDoNothing)
{
    const auto handle = openPhraseWindow();
    for (int i = 0; i < 3; ++i)
        docking::dock(main, desktop, &phrase, {100, 50, 800, 600});
    // Outer rectangle: x = 900 + 228 - 5, client width 297 + 20 (no frame reported),
    // height 570 + 38.
    const std::string place = "place " + std::to_string(handle) + " 1123,50 317x608";
    EXPECT_EQ(placements(), std::vector<std::string>{place});
    EXPECT_TRUE(printed.empty());

    docking::dock(main, desktop, &phrase, {100, 50, 800, 640}); // the chat window grew
    EXPECT_EQ(main.height(), 610);
    ASSERT_EQ(placements().size(), 2u);
    EXPECT_EQ(placements()[1], "place " + std::to_string(handle) + " 1123,50 317x648");
}

TEST_F(DockingTest, PhraseWindowKeepsTheWidthOfItsRealFrame)
{
    const auto handle = openPhraseWindow(2);
    docking::dock(main, desktop, &phrase, {100, 50, 800, 600});
    docking::dock(main, desktop, &phrase, {300, 50, 800, 600});
    const std::vector<std::string> expected{"place " + std::to_string(handle) + " 1123,50 299x608",
                                            "place " + std::to_string(handle) + " 1323,50 299x608"};
    EXPECT_EQ(placements(), expected);
}

TEST_F(DockingTest, WindowThatCannotTakeTheHeightIsDockedOnEveryRequest)
{
    openPhraseWindow();
    main.setMinimumHeight(700);
    for (int i = 0; i < 3; ++i)
        docking::dock(main, desktop, &phrase, {100, 50, 800, 600});
    EXPECT_EQ(main.pos(), QPoint(900, 50));
    EXPECT_EQ(placements().size(), 3u);
}

TEST_F(DockingTest, FailedPlacementIsPrintedAndTheMainWindowStaysDocked)
{
    const auto handle = openPhraseWindow();
    desktop.closeWindow(handle);
    docking::dock(main, desktop, &phrase, {100, 50, 800, 600});
    EXPECT_EQ(main.pos(), QPoint(900, 50));
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_TRUE(printed[0].endsWith(QStringLiteral(" move_winidow")));
    EXPECT_GT(printed[0].size(), QStringLiteral(" move_winidow").size()); // with the reason
}

// At 125%, 150% and 200% the chat window's frame and title bar are that much larger: the
// height taken off the request, the overlap and the phrase window's frame allowances grow.
TEST_F(DockingTest, ConstantsGrowWithTheChatWindowsScale)
{
    struct Case {
        int dpi;
        int clientHeight;
        const char *phrasePlace; // x,y WxH
    } const cases[] = {
        {96, 570, "1123,50 317x608"},
        {120, 562, "1122,50 322x610"},
        {144, 555, "1120,50 327x612"},
        {192, 540, "1118,50 337x616"},
    };
    const auto handle = openPhraseWindow();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dpi);
        main.move(0, 0);
        desktop.setRect(handle, {}); // the first placement gives the fake window a frame
        desktop.clearEvents();
        docking::dock(main, desktop, &phrase, {100, 50, 800, 600}, {c.dpi, std::nullopt});
        EXPECT_EQ(main.pos(), QPoint(900, 50));
        EXPECT_EQ(main.height(), c.clientHeight);
        EXPECT_EQ(placements(), std::vector<std::string>{"place " + std::to_string(handle) + ' ' +
                                                         c.phrasePlace});
    }
}

// The sidebar stays on the chat window's monitor: against the chat window's right edge where
// it fits, else against its left edge, else inside the monitor's right edge; and never above
// or below the work area.
TEST_F(DockingTest, SidebarStaysOnTheChatWindowsMonitor)
{
    using Monitors = std::vector<platform::FakeMonitor>;
    const Monitors single{{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}};
    const Monitors rightOfPrimary{{{0, 0, 1920, 1080}, {}}, {{1920, 0, 1920, 1080}, {}}};
    const Monitors leftOfPrimary{{{-1920, 0, 1920, 1080}, {}}, {{0, 0, 1920, 1080}, {}}};
    const Monitors taskbarOnTheRight{{{0, 0, 1920, 1080}, {0, 0, 1860, 1080}}};
    // The sidebar's frame starts at `x` (right of the chat window) or ends there (left of it,
    // or against the monitor's right edge).
    enum Edge { StartsAt, EndsAt };
    using docking::Side;
    struct Case {
        const char *what;
        Monitors monitors;
        Rect chat;
        Edge edge;
        int x, y, clientHeight;
        Side side;
    } const cases[] = {
        {"fits", single, {100, 50, 800, 600}, StartsAt, 900, 50, 570, Side::Right},
        {"near the right edge", single, {1300, 50, 500, 600}, EndsAt, 1300, 50, 570, Side::Left},
        {"maximized (frame beyond the work area)",
         single,
         {-8, -8, 1936, 1056},
         EndsAt,
         1920,
         0,
         1026,
         Side::Left},
        {"maximized over the work area",
         single,
         {0, 0, 1920, 1040},
         EndsAt,
         1920,
         0,
         1010,
         Side::Left},
        {"would reach onto the monitor to the right",
         rightOfPrimary,
         {1000, 50, 800, 600},
         EndsAt,
         1000,
         50,
         570,
         Side::Left},
        {"right monitor, room to the right",
         rightOfPrimary,
         {2000, 50, 800, 600},
         StartsAt,
         2800,
         50,
         570,
         Side::Right},
        {"right monitor, maximized",
         rightOfPrimary,
         {1912, -8, 1936, 1096},
         EndsAt,
         3840,
         0,
         1066,
         Side::Left},
        {"left monitor, near its right edge",
         leftOfPrimary,
         {-1000, 50, 800, 600},
         EndsAt,
         -1000,
         50,
         570,
         Side::Left},
        {"left monitor, maximized",
         leftOfPrimary,
         {-1928, -8, 1936, 1096},
         EndsAt,
         0,
         0,
         1066,
         Side::Left},
        {"taskbar on the right, room",
         taskbarOnTheRight,
         {800, 50, 800, 600},
         StartsAt,
         1600,
         50,
         570,
         Side::Right},
        {"taskbar on the right, no room",
         taskbarOnTheRight,
         {900, 50, 800, 600},
         EndsAt,
         900,
         50,
         570,
         Side::Left},
    };
    const int frameWidth = main.frameGeometry().width();
    const int frameExtra = main.frameGeometry().height() - main.height();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        desktop.setMonitors(c.monitors);
        const auto chat = desktop.addWindow("微信", "WeChatMainWndForPC", c.chat);
        main.move(0, 0);
        const Side side =
            docking::dock(main, desktop, nullptr, c.chat, {96, desktop.monitorWorkArea(chat)});
        EXPECT_EQ(main.pos(), QPoint(c.edge == StartsAt ? c.x : c.x - frameWidth, c.y));
        // Cut short only where the frame would reach below the work area.
        const int workBottom = c.monitors[0].workArea.height ? c.monitors[0].workArea.height : 1080;
        EXPECT_EQ(main.height(), std::min(c.clientHeight, workBottom - c.y - frameExtra));
        EXPECT_EQ(side, c.side);
        const auto work = *desktop.monitorWorkArea(chat);
        EXPECT_GE(main.x(), work.x);
        EXPECT_LE(main.x() + frameWidth, work.x + work.width);
        EXPECT_LE(main.y() + main.height() + frameExtra, work.y + work.height);
    }
}

TEST_F(DockingTest, PhraseWindowWithNoRoomOnTheRightGoesLeftOfTheSidebar)
{
    desktop.setMonitors({{{0, 0, 1600, 1000}, {}}});
    const auto handle = openPhraseWindow(2);
    const auto chat = desktop.addWindow("微信", "WeChatMainWndForPC", {100, 50, 1100, 600});
    // The sidebar fits at 1200; a phrase window 299 wide at its right would end past 1600.
    docking::dock(main, desktop, &phrase, {100, 50, 1100, 600},
                  {96, desktop.monitorWorkArea(chat)});
    EXPECT_EQ(main.pos(), QPoint(1200, 50));
    EXPECT_EQ(placements(), std::vector<std::string>{"place " + std::to_string(handle) + ' ' +
                                                     std::to_string(1200 - 299) + ",50 299x608"});
}

TEST_F(DockingTest, PhraseWindowFollowsTheSidebarToTheLeft)
{
    desktop.setMonitors({{{0, 0, 1920, 1080}, {}}});
    const auto handle = openPhraseWindow(2);
    const auto chat = desktop.addWindow("微信", "WeChatMainWndForPC", {1300, 50, 500, 600});
    docking::dock(main, desktop, &phrase, {1300, 50, 500, 600},
                  {96, desktop.monitorWorkArea(chat)});
    // The sidebar ends at 1300; the phrase window (299 wide) stands against its left edge.
    const int x = 1300 - main.frameGeometry().width() - 299;
    EXPECT_EQ(placements(), std::vector<std::string>{"place " + std::to_string(handle) + ' ' +
                                                     std::to_string(x) + ",50 299x608"});
}

} // namespace
