// The scripted desktop other tests rely on: its state changes and its record.
#include "platform/fake/fake_desktop.h"

#include <gtest/gtest.h>

#include <thread>

using namespace platform;

namespace {

PixelBuffer gradient(int width, int height)
{
    PixelBuffer p{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.pixels.push_back(0xff000000u | std::uint32_t(y * 1000 + x));
    return p;
}

} // namespace

TEST(FakeDesktop, BringToFrontMakesForegroundUnlessRefusedAndRecordsEveryAction)
{
    FakeDesktop d;
    const WindowHandle chat = d.addWindow("微信", "WeChatMainWndForPC", {100, 50, 800, 600});
    const WindowHandle other = d.addWindow("x", "y", {});
    EXPECT_EQ(d.foregroundWindow(), kNoWindow);

    EXPECT_TRUE(d.bringToFront(chat));
    EXPECT_EQ(d.foregroundWindow(), chat);
    d.setRefuseBringToFront(true);
    const Status refused = d.bringToFront(other);
    EXPECT_FALSE(refused);
    EXPECT_FALSE(refused.error.empty());
    EXPECT_EQ(d.foregroundWindow(), chat);

    EXPECT_TRUE(d.placeTopmost(other, {1, 2, 3, 4}));
    EXPECT_TRUE(d.window(other).topmost);
    EXPECT_EQ(d.windowRect(other), (Rect{1, 2, 3, 4}));
    EXPECT_TRUE(d.hideWindow(chat));
    EXPECT_FALSE(d.window(chat).visible);
    EXPECT_TRUE(d.keyDown(vk::Control));
    EXPECT_TRUE(d.modifiersHeld()); // the program's own Ctrl counts while held
    EXPECT_TRUE(d.keyUp(vk::Control));
    EXPECT_FALSE(d.modifiersHeld());
    EXPECT_TRUE(d.typeCharacter(U'你'));
    EXPECT_TRUE(d.moveCursor(10, 20));
    EXPECT_TRUE(d.mouseButton(MouseButton::Right, true));
    EXPECT_TRUE(d.setClipboardText("您好"));
    EXPECT_EQ(d.clipboardText(), "您好");
    EXPECT_TRUE(d.openWithRegisteredApplication("datas/a b.xlsx"));

    const std::vector<std::string> expected = {
        "front 1",          "front 2 failed",     "place 2 1,2 3x4", "hide 1",
        "key down 17",      "key up 17",          "type 你",         "move 10,20",
        "mouse right down", "clipboard set 您好", "clipboard get",   "open datas/a b.xlsx"};
    EXPECT_EQ(d.eventLines(), expected);
    EXPECT_EQ(d.eventLines({FakeCall::KeyDown, FakeCall::KeyUp}),
              (std::vector<std::string>{"key down 17", "key up 17"}));
    const auto events = d.events();
    for (std::size_t i = 1; i < events.size(); ++i)
        EXPECT_LE(events[i - 1].time, events[i].time);
}

TEST(FakeDesktop, ClosedWindowAnswersNothingAndActionsOnItFail)
{
    FakeDesktop d;
    const WindowHandle w = d.addWindow("t", "c", {0, 0, 10, 10});
    d.closeWindow(w);
    EXPECT_FALSE(d.windowExists(w));
    EXPECT_EQ(d.windowTitle(w), "");
    EXPECT_TRUE(d.windowClassNames(w).empty());
    EXPECT_FALSE(d.windowRect(w).has_value());
    EXPECT_FALSE(d.showWindow(w));
    EXPECT_FALSE(d.bringToFront(w));
    EXPECT_FALSE(d.captureClientRegion(w, {0, 0, 1, 1}).has_value());
    EXPECT_FALSE(d.showWindow(12345)); // never added
}

TEST(FakeDesktop, CaptureIsClippedToTheClientArea)
{
    FakeDesktop d;
    FakeWindow fw;
    fw.client = gradient(40, 30);
    const WindowHandle w = d.addWindow(fw);

    const auto inside = d.captureClientRegion(w, {5, 6, 3, 2});
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->width, 3);
    EXPECT_EQ(inside->height, 2);
    EXPECT_EQ(inside->at(0, 0), 0xff000000u | 6005);
    EXPECT_EQ(inside->at(2, 1), 0xff000000u | 7007);

    const auto clipped = d.captureClientRegion(w, {35, 25, 100, 100});
    ASSERT_TRUE(clipped);
    EXPECT_EQ(clipped->width, 5);
    EXPECT_EQ(clipped->height, 5);
    EXPECT_EQ(clipped->at(4, 4), 0xff000000u | 29039);

    EXPECT_FALSE(d.captureClientRegion(w, {40, 0, 5, 5}).has_value());
    EXPECT_EQ(d.eventLines().back(), "capture 1 40,0 5x5 failed");
}

TEST(FakeDesktop, ScriptedFailuresLeaveStateAlone)
{
    FakeDesktop d;
    d.putClipboardText("before");
    d.setClipboardFails(true);
    EXPECT_FALSE(d.setClipboardText("after"));
    EXPECT_FALSE(d.clipboardText().has_value());
    EXPECT_EQ(d.clipboardContents(), "before");

    d.setInputFails(true);
    EXPECT_FALSE(d.keyDown(vk::Shift));
    EXPECT_FALSE(d.modifiersHeld());
    EXPECT_FALSE(d.moveCursor(3, 4));
    EXPECT_EQ(d.cursorPosition(), (Point{0, 0}));
    d.setUserHoldsModifiers(true);
    EXPECT_TRUE(d.modifiersHeld());

    d.setOpenFails(true);
    EXPECT_FALSE(d.openWithRegisteredApplication("x"));
}

TEST(FakeDesktop, WaitForEventsSeesCallsFromAnotherThread)
{
    FakeDesktop d;
    const WindowHandle w = d.addWindow("t", "c", {});
    EXPECT_FALSE(
        d.waitForEvents([](const auto &e) { return !e.empty(); }, std::chrono::milliseconds(20)));
    std::thread watcher([&] {
        for (int i = 0; i < 100; ++i) {
            d.hideWindow(w);
            d.foregroundWindow();
        }
    });
    EXPECT_TRUE(
        d.waitForEvents([](const auto &e) { return e.size() == 100; }, std::chrono::seconds(5)));
    watcher.join();
    EXPECT_EQ(d.events().size(), 100u);
}
