// Synthesized keys and mouse clicks as a focused X client receives them.
#include <gtest/gtest.h>

#include "codes/phrases/moni.h"
#include "platform/x11/x11_desktop.h"
#include "test_window.h" // Xlib last: its macros clash with other headers

#include <X11/keysym.h>

using namespace platform;
using namespace std::chrono;

namespace {

struct Received {
    int type;
    KeySym keysym; // for key events
    unsigned button;
    int rootX, rootY;
    Time time;
};

} // namespace

class X11Input : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestWindowSpec spec;
        spec.title = "微信";
        spec.className = "WeChatMainWndForPC";
        spec.geometry = {200, 150, 400, 300};
        window = std::make_unique<TestWindow>(spec);
        ASSERT_TRUE(window->waitManaged());
        ASSERT_TRUE(cameToFront(desktop, window->handle()));
    }

    // The next `count` key or button events the window receives.
    std::vector<Received> receive(std::size_t count)
    {
        std::vector<Received> out;
        while (out.size() < count) {
            auto e =
                window->nextEvent({KeyPress, KeyRelease, ButtonPress, ButtonRelease}, seconds(3));
            if (!e)
                break;
            Received r{e->type, NoSymbol, 0, 0, 0, 0};
            if (e->type == KeyPress || e->type == KeyRelease) {
                char text[16];
                XLookupString(&e->xkey, text, sizeof text, &r.keysym, nullptr);
                r.time = e->xkey.time;
            } else {
                r.button = e->xbutton.button;
                r.rootX = e->xbutton.x_root;
                r.rootY = e->xbutton.y_root;
                r.time = e->xbutton.time;
            }
            out.push_back(r);
        }
        return out;
    }

    x11::X11Desktop desktop;
    std::unique_ptr<TestWindow> window;
};

TEST_F(X11Input, CtrlVArrivesInOrderWithTheKeyHeld20Milliseconds)
{
    Mouse_And_Key(desktop).key_even_zuhe(86, 17);
    const auto events = receive(4);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].type, KeyPress);
    EXPECT_EQ(events[0].keysym, KeySym(XK_Control_L));
    EXPECT_EQ(events[1].type, KeyPress);
    EXPECT_EQ(events[1].keysym, KeySym(XK_v));
    EXPECT_EQ(events[2].type, KeyRelease);
    EXPECT_EQ(events[2].keysym, KeySym(XK_v));
    EXPECT_EQ(events[3].type, KeyRelease);
    EXPECT_EQ(events[3].keysym, KeySym(XK_Control_L));
    // Server timestamps in milliseconds.
    EXPECT_GE(events[2].time - events[1].time, 20u);
    EXPECT_FALSE(desktop.modifiersHeld());
}

TEST_F(X11Input, VirtualKeysMapToTheirKeysAndHeldModifiersShow)
{
    const struct {
        int vk;
        KeySym keysym;
    } keys[] = {{13, XK_Return}, {65, XK_a},        {90, XK_z},     {48, XK_0},
                {112, XK_F1},    {8, XK_BackSpace}, {32, XK_space}, {190, XK_period}};
    for (const auto &k : keys) {
        SCOPED_TRACE(k.vk);
        Mouse_And_Key(desktop).key_even(k.vk);
        const auto events = receive(2);
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].type, KeyPress);
        EXPECT_EQ(events[0].keysym, k.keysym);
        EXPECT_EQ(events[1].type, KeyRelease);
    }

    ASSERT_TRUE(desktop.keyDown(vk::Control));
    EXPECT_TRUE(desktop.modifiersHeld());
    ASSERT_TRUE(desktop.keyUp(vk::Control));
    EXPECT_FALSE(desktop.modifiersHeld());

    const Status unknown = desktop.keyDown(7); // reserved code, no key
    EXPECT_FALSE(unknown);
    EXPECT_NE(unknown.error.find("7"), std::string::npos);
}

TEST_F(X11Input, CharactersArriveAsTheirKeysymsIncludingOnesWithoutAKey)
{
    Mouse_And_Key(desktop, [](milliseconds) {}).key_input("aA张€张\n");
    const KeySym expected[] = {XK_a, XK_A, 0x1005f20, 0x10020ac /* € */, 0x1005f20, XK_Return};
    std::vector<KeySym> pressed;
    for (const Received &r : receive(14)) // with the Shift press and release for A
        if (r.type == KeyPress && r.keysym != XK_Shift_L)
            pressed.push_back(r.keysym);
    EXPECT_EQ(pressed, std::vector<KeySym>(std::begin(expected), std::end(expected)));
    EXPECT_FALSE(desktop.modifiersHeld());
}

TEST_F(X11Input, ClicksLandAtThePosition)
{
    Mouse_And_Key helper(desktop);
    helper.mouse_left_click(260, 210, 2);
    EXPECT_EQ(helper.getCursorPos(), std::make_pair(260, 210));
    auto events = receive(4);
    ASSERT_EQ(events.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(events[i].type, i % 2 ? ButtonRelease : ButtonPress);
        EXPECT_EQ(events[i].button, 1u);
        EXPECT_EQ(events[i].rootX, 260);
        EXPECT_EQ(events[i].rootY, 210);
    }
    EXPECT_GE(events[1].time - events[0].time, 20u);

    helper.mouse_right_click(300, 250);
    events = receive(2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].button, 3u);
    EXPECT_EQ(events[0].rootX, 300);
    EXPECT_EQ(events[1].type, ButtonRelease);
}
