// The X11 back end's window calls against real client windows under a window manager.
#include <gtest/gtest.h>

#include "platform/x11/x11_desktop.h"
#include "test_window.h" // Xlib last: its macros clash with other headers

#include <thread>

using namespace platform;
using namespace std::chrono;

namespace {

TestWindowSpec chatWindow(std::string title, std::string className,
                          Rect geometry = {120, 90, 400, 300})
{
    TestWindowSpec spec;
    spec.title = std::move(title);
    spec.className = std::move(className);
    spec.geometry = geometry;
    return spec;
}

bool holds(const std::vector<Atom> &atoms, Atom a)
{
    return std::find(atoms.begin(), atoms.end(), a) != atoms.end();
}

} // namespace

class X11Windows : public ::testing::Test {
protected:
    x11::X11Desktop desktop;
};

TEST_F(X11Windows, ChatWindowsComeToTheFrontAndReadBack)
{
    const TestWindowSpec profiles[] = {
        chatWindow("微信", "WeChatMainWndForPC"),
        chatWindow("xx阿里旺旺", "StandardFrame"),
        chatWindow("张三等3人", "TXGuiFoundation"),
        chatWindow("钉钉", "StandardFrame_DingTalk"),
    };
    std::vector<std::unique_ptr<TestWindow>> windows;
    for (const auto &spec : profiles) {
        windows.push_back(std::make_unique<TestWindow>(spec));
        ASSERT_TRUE(windows.back()->waitManaged()) << spec.title;
    }
    for (auto &w : windows) {
        SCOPED_TRACE(w->spec().title);
        ASSERT_TRUE(cameToFront(desktop, w->handle()));
        EXPECT_EQ(desktop.windowTitle(w->handle()), w->spec().title);
        EXPECT_EQ(desktop.windowClassNames(w->handle()),
                  (std::vector<std::string>{"app", w->spec().className}));
        const auto rect = desktop.windowRect(w->handle());
        ASSERT_TRUE(rect);
        EXPECT_EQ(*rect, *w->frameGeometry());
        // The frame is included: the outer rectangle is larger than the client area.
        EXPECT_GT(rect->height, w->spec().geometry.height);
    }
}

TEST_F(X11Windows, TitleFallsBackToLatin1WmName)
{
    TestWindowSpec spec = chatWindow("Caf\xe9", "TXGuiFoundation"); // Latin-1 é
    spec.netWmName = false;
    TestWindow w(spec);
    ASSERT_TRUE(w.waitManaged());
    EXPECT_EQ(desktop.windowTitle(w.handle()), "Café");
}

TEST_F(X11Windows, HideAndShowKeepPlaceAndStaysOnTop)
{
    TestWindow w(chatWindow("钉钉", "StandardFrame_DingTalk"));
    ASSERT_TRUE(w.waitManaged());
    ASSERT_TRUE(desktop.placeTopmost(w.handle(), {300, 200, 500, 400}));
    ASSERT_TRUE(eventually([&] { return w.frameGeometry() == Rect{300, 200, 500, 400}; }));
    const Atom above = XInternAtom(w.display(), "_NET_WM_STATE_ABOVE", False);
    ASSERT_TRUE(eventually([&] { return holds(w.netWmState(), above); }));

    ASSERT_TRUE(desktop.hideWindow(w.handle()));
    EXPECT_TRUE(eventually([&] { return !w.viewable(); }));
    EXPECT_TRUE(desktop.hideWindow(w.handle())); // hiding a hidden window is no error

    ASSERT_TRUE(desktop.showWindow(w.handle()));
    ASSERT_TRUE(w.waitManaged());
    EXPECT_TRUE(eventually([&] {
        return desktop.windowRect(w.handle()) == Rect{300, 200, 500, 400};
    }));
    EXPECT_TRUE(eventually([&] { return holds(w.netWmState(), above); }));
}

TEST_F(X11Windows, TopmostPlacementSetsTheOuterRectangleAndShows)
{
    TestWindow w(chatWindow("微信", "WeChatMainWndForPC"));
    ASSERT_TRUE(w.waitManaged());
    const Atom above = XInternAtom(w.display(), "_NET_WM_STATE_ABOVE", False);
    EXPECT_FALSE(holds(w.netWmState(), above));

    const Rect target{640, 120, 320, 500};
    ASSERT_TRUE(desktop.placeTopmost(w.handle(), target));
    EXPECT_TRUE(eventually([&] { return w.frameGeometry() == target; }));
    EXPECT_TRUE(eventually([&] { return desktop.windowRect(w.handle()) == target; }));
    EXPECT_TRUE(holds(w.netWmState(), above));

    // A hidden window is shown by the placement.
    ASSERT_TRUE(desktop.hideWindow(w.handle()));
    ASSERT_TRUE(eventually([&] { return !w.viewable(); }));
    const Rect again{100, 60, 300, 420};
    ASSERT_TRUE(desktop.placeTopmost(w.handle(), again));
    EXPECT_TRUE(eventually([&] { return w.viewable() && w.frameGeometry() == again; }));
    EXPECT_TRUE(eventually([&] { return holds(w.netWmState(), above); }));
}

TEST_F(X11Windows, CaptureReturnsTheClientPixelsTheScreenShows)
{
    TestWindow w(chatWindow("微信", "WeChatMainWndForPC", {200, 150, 360, 240}));
    ASSERT_TRUE(w.waitManaged());
    ASSERT_TRUE(cameToFront(desktop, w.handle()));
    const Rect g = w.spec().geometry;

    // A strip across the middle of the client area covers all four quadrants.
    const Rect strip{150, 100, 60, 40};
    std::optional<PixelBuffer> shot;
    ASSERT_TRUE(eventually([&] {
        shot = desktop.captureClientRegion(w.handle(), strip);
        return shot && shot->at(0, 0) == kTopLeft;
    }));
    ASSERT_EQ(shot->width, 60);
    ASSERT_EQ(shot->height, 40);
    int wrong = 0;
    for (int y = 0; y < shot->height; ++y)
        for (int x = 0; x < shot->width; ++x)
            wrong += shot->at(x, y) != expectedPixel(g, strip.x + x, strip.y + y);
    EXPECT_EQ(wrong, 0);

    // Regions reaching past the client area are clipped to it.
    const auto corner = desktop.captureClientRegion(w.handle(), {340, 230, 100, 100});
    ASSERT_TRUE(corner);
    EXPECT_EQ(corner->width, 20);
    EXPECT_EQ(corner->height, 10);
    EXPECT_EQ(corner->at(19, 9), kBottomRight);
    EXPECT_FALSE(desktop.captureClientRegion(w.handle(), {400, 0, 10, 10}));

    // From another thread, while this one holds nothing.
    std::optional<PixelBuffer> fromThread;
    std::thread([&] { fromThread = desktop.captureClientRegion(w.handle(), {0, 0, 2, 2}); }).join();
    ASSERT_TRUE(fromThread);
    EXPECT_EQ(fromThread->at(1, 1), kTopLeft);
}

TEST_F(X11Windows, HiddenOrVanishedWindowsReportFailure)
{
    TestWindow hidden(chatWindow("钉钉", "StandardFrame_DingTalk"));
    ASSERT_TRUE(hidden.waitManaged());
    ASSERT_TRUE(desktop.hideWindow(hidden.handle()));
    ASSERT_TRUE(eventually([&] { return !hidden.viewable(); }));
    const Status refused = desktop.bringToFront(hidden.handle());
    EXPECT_FALSE(refused);
    EXPECT_FALSE(refused.error.empty());
    EXPECT_FALSE(desktop.captureClientRegion(hidden.handle(), {0, 0, 5, 5}));

    TestWindow gone(chatWindow("微信", "WeChatMainWndForPC"));
    ASSERT_TRUE(gone.waitManaged());
    const WindowHandle handle = gone.handle();
    gone.destroy();
    EXPECT_FALSE(desktop.windowExists(handle));
    EXPECT_EQ(desktop.windowTitle(handle), "");
    EXPECT_TRUE(desktop.windowClassNames(handle).empty());
    EXPECT_FALSE(desktop.windowRect(handle));
    EXPECT_FALSE(desktop.showWindow(handle));
    EXPECT_FALSE(desktop.hideWindow(handle));
    EXPECT_FALSE(desktop.placeTopmost(handle, {0, 0, 100, 100}));
    EXPECT_FALSE(desktop.bringToFront(handle));
    EXPECT_FALSE(desktop.captureClientRegion(handle, {0, 0, 5, 5}));
    EXPECT_FALSE(desktop.bringToFront(kNoWindow));
    // The errors are over: calls on live windows succeed again.
    EXPECT_NE(desktop.foregroundWindow(), handle);
    const Status shown = desktop.showWindow(hidden.handle());
    EXPECT_TRUE(shown) << shown.error;
    EXPECT_TRUE(desktop.keyDown(vk::Shift));
    EXPECT_TRUE(desktop.keyUp(vk::Shift));
}
