// The input helper's sequences and waits, on the scripted desktop.
#include "codes/phrases/moni.h"
#include "platform/fake/fake_desktop.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace std::chrono;

namespace {

// A helper on the fake desktop whose waits are noted in the record instead of slept.
struct Recorded {
    FakeDesktop desktop;
    std::vector<std::pair<std::size_t, milliseconds>> waits; // (events before it, length)
    Mouse_And_Key helper{
        desktop, [this](milliseconds ms) { waits.emplace_back(desktop.events().size(), ms); }};

    // The desktop's record with each wait shown where it happened, e.g. "wait 20".
    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        const auto events = desktop.events();
        std::size_t w = 0;
        for (std::size_t i = 0; i <= events.size(); ++i) {
            for (; w < waits.size() && waits[w].first == i; ++w)
                out.push_back("wait " + std::to_string(waits[w].second.count()));
            if (i < events.size())
                out.push_back(events[i].describe());
        }
        return out;
    }
};

using Lines = std::vector<std::string>;

} // namespace

TEST(MouseAndKey, KeyCombinationHoldsTheKeyUnderTheModifier)
{
    Recorded r;
    r.helper.key_even_zuhe(86, 17);
    EXPECT_EQ(r.lines(),
              (Lines{"key down 17", "key down 86", "wait 20", "key up 86", "key up 17"}));

    r.desktop.clearEvents();
    r.waits.clear();
    r.helper.key_even(13);
    EXPECT_EQ(r.lines(), (Lines{"key down 13", "key up 13"}));
}

TEST(MouseAndKey, RealWaitsSpaceTheEventsInTime)
{
    FakeDesktop desktop;
    Mouse_And_Key helper(desktop); // the default wait sleeps
    helper.key_even_zuhe(86, 17);
    const auto e = desktop.events();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_GE(e[2].time - e[1].time, milliseconds(20));
    EXPECT_LT(e[1].time - e[0].time, milliseconds(20));
    EXPECT_LT(e[3].time - e[2].time, milliseconds(20));

    desktop.clearEvents();
    helper.mouse_left_click(10, 20, 2);
    const auto m = desktop.events();
    ASSERT_EQ(m.size(), 5u);
    EXPECT_GE(m[1].time - m[0].time, milliseconds(50));
}

TEST(MouseAndKey, ClicksMoveWaitAndRepeat)
{
    struct Case {
        int times;
        Lines expected;
    };
    const Case cases[] = {
        {2,
         {"move 10,20", "wait 50", "mouse left down", "wait 20", "mouse left up", "mouse left down",
          "wait 20", "mouse left up"}},
        {1, {"move 10,20", "wait 50", "mouse left down", "wait 20", "mouse left up"}},
        {0, {"move 10,20", "wait 50"}},
    };
    for (const Case &c : cases) {
        Recorded r;
        r.helper.mouse_left_click(10, 20, c.times);
        EXPECT_EQ(r.lines(), c.expected) << "times " << c.times;
        EXPECT_EQ(r.helper.getCursorPos(), std::make_pair(10, 20));
    }

    Recorded r;
    r.helper.mouse_right_click();
    EXPECT_EQ(r.lines(),
              (Lines{"move 0,0", "wait 50", "mouse right down", "wait 20", "mouse right up"}));
}

TEST(MouseAndKey, NegativeClickCountIsRefusedBeforeAnyInput)
{
    Recorded r;
    EXPECT_THROW(r.helper.mouse_left_click(10, 20, -1), std::invalid_argument);
    EXPECT_TRUE(r.desktop.events().empty());
}

TEST(MouseAndKey, ClipboardTextRoundTripsAndFailuresReachTheCaller)
{
    Recorded r;
    r.helper.set_text("您好!张主任 /微笑");
    EXPECT_EQ(r.helper.get_text(), "您好!张主任 /微笑");
    r.helper.set_text("");
    EXPECT_EQ(r.helper.get_text(), "");

    r.desktop.putClipboardText(std::nullopt); // no text on the clipboard
    EXPECT_THROW(r.helper.get_text(), InputError);
    r.desktop.setClipboardFails(true);
    try {
        r.helper.set_text("x");
        FAIL() << "no error";
    } catch (const InputError &e) {
        EXPECT_NE(std::string(e.what()).find("clipboard"), std::string::npos) << e.what();
    }
    EXPECT_THROW(r.helper.get_text(), InputError);
}

TEST(MouseAndKey, WindowToFrontAndItsRefusal)
{
    Recorded r;
    const WindowHandle chat = r.desktop.addWindow("微信", "WeChatMainWndForPC", {});
    r.helper.set_window_foregGroun(chat);
    EXPECT_EQ(r.desktop.foregroundWindow(), chat);

    r.desktop.setRefuseBringToFront(true);
    EXPECT_THROW(r.helper.set_window_foregGroun(chat), InputError);
    r.desktop.setRefuseBringToFront(false);
    EXPECT_THROW(r.helper.set_window_foregGroun(kNoWindow), InputError);
}

TEST(MouseAndKey, RefusedInputStopsTheSequenceAndLeavesNoKeyHeld)
{
    Recorded r;
    r.desktop.setInputFails(true);
    EXPECT_THROW(r.helper.key_even_zuhe(86, 17), InputError);
    EXPECT_EQ(r.lines(), (Lines{"key down 17 failed"}));
    EXPECT_FALSE(r.desktop.modifiersHeld());
    EXPECT_THROW(r.helper.mouse_left_click(1, 2), InputError);
    EXPECT_THROW(r.helper.key_input("a"), InputError);

    // The main key fails after the modifier went down: the modifier is released.
    Recorded half;
    half.desktop.setKeyFails(86);
    EXPECT_THROW(half.helper.key_even_zuhe(86, 17), InputError);
    EXPECT_EQ(half.lines(), (Lines{"key down 17", "key down 86 failed", "key up 17"}));
    EXPECT_FALSE(half.desktop.modifiersHeld());
}

TEST(MouseAndKey, TypesTextCharacterByCharacter)
{
    Recorded r;
    r.helper.key_input("a张😀");
    EXPECT_EQ(r.lines(),
              (Lines{"type a", "wait 100", "type 张", "wait 100", "type 😀", "wait 100"}));
}
