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
        docking::dock(main, desktop, platform::kNoWindow, c.request);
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
        docking::dock(main, desktop, handle, {100, 50, 800, 600});
    // Outer rectangle: x = 900 + 228 - 5, client width 297 + 20 (no frame reported),
    // height 570 + 38.
    const std::string place = "place " + std::to_string(handle) + " 1123,50 317x608";
    EXPECT_EQ(placements(), std::vector<std::string>{place});
    EXPECT_TRUE(printed.empty());

    docking::dock(main, desktop, handle, {100, 50, 800, 640}); // the chat window grew
    EXPECT_EQ(main.height(), 610);
    ASSERT_EQ(placements().size(), 2u);
    EXPECT_EQ(placements()[1], "place " + std::to_string(handle) + " 1123,50 317x648");
}

TEST_F(DockingTest, PhraseWindowKeepsTheWidthOfItsRealFrame)
{
    const auto handle = openPhraseWindow(2);
    docking::dock(main, desktop, handle, {100, 50, 800, 600});
    docking::dock(main, desktop, handle, {300, 50, 800, 600});
    const std::vector<std::string> expected{"place " + std::to_string(handle) + " 1123,50 299x608",
                                            "place " + std::to_string(handle) + " 1323,50 299x608"};
    EXPECT_EQ(placements(), expected);
}

TEST_F(DockingTest, WindowThatCannotTakeTheHeightIsDockedOnEveryRequest)
{
    const auto handle = openPhraseWindow();
    main.setMinimumHeight(700);
    for (int i = 0; i < 3; ++i)
        docking::dock(main, desktop, handle, {100, 50, 800, 600});
    EXPECT_EQ(main.pos(), QPoint(900, 50));
    EXPECT_EQ(placements().size(), 3u);
}

TEST_F(DockingTest, FailedPlacementIsPrintedAndTheMainWindowStaysDocked)
{
    const auto handle = openPhraseWindow();
    desktop.closeWindow(handle);
    docking::dock(main, desktop, handle, {100, 50, 800, 600});
    EXPECT_EQ(main.pos(), QPoint(900, 50));
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_TRUE(printed[0].endsWith(QStringLiteral(" move_winidow")));
    EXPECT_GT(printed[0].size(), QStringLiteral(" move_winidow").size()); // with the reason
}

} // namespace
