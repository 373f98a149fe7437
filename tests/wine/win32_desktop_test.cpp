// The Win32 desktop back end for real: real windows of the fake chat program in another
// process, the real clipboard, synthesized input and the Credential Manager, under Wine.
#include "codes/phrases/moni.h"
#include "fake_chat_layout.h"
#include "platform/credential_store.h"
#include "platform/desktop.h"
#include "wine_test_support.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <thread>

using namespace std::chrono_literals;
using platform::Rect;
using winetest::cameToFront;
using winetest::desktop;
using winetest::FakeChat;
using winetest::hwnd;
using winetest::input;
using winetest::waitUntil;

namespace {

struct ChatProfile {
    const char *profile;
    const char *title;
    const char *className;
    Rect at;
};

const ChatProfile kChatProfiles[] = {
    {"wechat", "微信", "WeChatMainWndForPC", {100, 50, 800, 600}},
    {"aliwangwang", "张三 - 阿里旺旺", "StandardFrame", {140, 70, 760, 560}},
    {"qq", "张三等3人", "TXGuiFoundation", {180, 90, 700, 520}},
    {"dingtalk", "钉钉", "StandardFrame_DingTalk", {220, 110, 820, 580}},
};

std::string at(const Rect &r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
           std::to_string(r.height);
}

// Keys and clicks go to the foreground window; tests that send them start from their own.
void frontAndSettled(const FakeChat &chat)
{
    ASSERT_NE(chat.window(), 0u) << "the fake chat window did not appear";
    ASSERT_TRUE(cameToFront(chat.window())) << "could not bring the chat to front";
    ASSERT_TRUE(waitUntil([&] { return GetForegroundWindow() == hwnd(chat.window()); }));
}

// A window of this process, on this thread, as the program's own windows are on its GUI thread.
HWND ownWindow(const wchar_t *title)
{
    return CreateWindowExW(0, L"STATIC", title, WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                           nullptr, nullptr, nullptr);
}

void pumpMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
}

} // namespace

TEST(Win32Windows, EachChatWindowComesToFrontWithItsTitleClassAndRectangle)
{
    std::vector<std::unique_ptr<FakeChat>> chats;
    for (const ChatProfile &p : kChatProfiles)
        chats.push_back(
            std::make_unique<FakeChat>(p.profile, std::vector<std::string>{"--at", at(p.at)}));
    // Twice round, so every window is brought forward from behind another one.
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < chats.size(); ++i) {
            const ChatProfile &p = kChatProfiles[i];
            SCOPED_TRACE(p.profile);
            const platform::WindowHandle window = chats[i]->window();
            ASSERT_NE(window, 0u);
            ASSERT_TRUE(cameToFront(window));
            EXPECT_EQ(desktop().foregroundWindow(), window);
            EXPECT_EQ(desktop().windowTitle(window), p.title);
            EXPECT_EQ(desktop().windowClassNames(window), std::vector<std::string>{p.className});
            EXPECT_EQ(desktop().windowRect(window), p.at);
        }
    }
}

TEST(Win32Windows, ShowHideAndTopmostPlacement)
{
    FakeChat chat("qq");
    const platform::WindowHandle window = chat.window();
    ASSERT_NE(window, 0u);

    // Posted to the window's thread, so they take effect a moment later.
    ASSERT_TRUE(desktop().hideWindow(window));
    EXPECT_TRUE(waitUntil([&] { return !IsWindowVisible(hwnd(window)); }));
    ASSERT_TRUE(desktop().showWindow(window));
    EXPECT_TRUE(waitUntil([&] { return IsWindowVisible(hwnd(window)); }));

    ASSERT_TRUE(desktop().hideWindow(window));
    ASSERT_TRUE(waitUntil([&] { return !IsWindowVisible(hwnd(window)); }));
    const Rect placed{300, 120, 420, 640};
    ASSERT_TRUE(desktop().placeTopmost(window, placed));
    EXPECT_TRUE(IsWindowVisible(hwnd(window))) << "SWP_SHOWWINDOW shows a hidden window";
    EXPECT_EQ(desktop().windowRect(window), placed);
    EXPECT_TRUE(GetWindowLongPtrW(hwnd(window), GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST(Win32Windows, OnlyAWindowOfThisProcessIsItsOwn)
{
    FakeChat chat("qq");
    ASSERT_NE(chat.window(), 0u);
    EXPECT_FALSE(desktop().isOwnProcessWindow(chat.window()));
    const HWND own = ownWindow(L"识别设置");
    ASSERT_NE(own, nullptr);
    // Asked from another thread, as the watcher asks, while this one pumps no messages.
    bool ownAnswer = false;
    std::thread([&] {
        ownAnswer = desktop().isOwnProcessWindow(platform::WindowHandle(own));
    }).join();
    EXPECT_TRUE(ownAnswer);
    DestroyWindow(own);
}

TEST(Win32Windows, HidingAndShowingAnotherThreadsWindowDoesNotWaitForThatThread)
{
    const HWND own = ownWindow(L"客户备注");
    ASSERT_NE(own, nullptr);
    const auto handle = platform::WindowHandle(own);
    // This thread pumps no messages meanwhile, as a GUI thread waiting for the watcher.
    auto calls = std::async(std::launch::async, [&] {
        return desktop().hideWindow(handle).ok && desktop().showWindow(handle).ok &&
               desktop().hideWindow(handle).ok;
    });
    const bool returned = calls.wait_for(3s) == std::future_status::ready;
    // Pumping carries out the posted requests (and frees calls that waited after all).
    EXPECT_TRUE(waitUntil([&] {
        pumpMessages();
        return calls.wait_for(0s) == std::future_status::ready && !IsWindowVisible(own);
    }));
    EXPECT_TRUE(returned) << "a call waited for this thread to pump messages";
    EXPECT_TRUE(calls.get());
    DestroyWindow(own);
}

TEST(Win32Windows, AWindowThatIsGoneIsReportedSo)
{
    platform::WindowHandle gone = 0;
    {
        FakeChat chat("other");
        gone = chat.window();
        ASSERT_NE(gone, 0u);
    }
    ASSERT_TRUE(waitUntil([&] { return !IsWindow(hwnd(gone)); }));
    EXPECT_FALSE(desktop().windowExists(gone));
    EXPECT_EQ(desktop().windowRect(gone), std::nullopt);
    EXPECT_FALSE(desktop().showWindow(gone));
    EXPECT_FALSE(desktop().hideWindow(gone));
    EXPECT_FALSE(desktop().isOwnProcessWindow(gone));
    EXPECT_FALSE(desktop().placeTopmost(gone, {0, 0, 100, 100}));
    EXPECT_FALSE(desktop().bringToFront(gone));
    EXPECT_EQ(desktop().captureClientRegion(gone, {0, 0, 10, 10}), std::nullopt);
    EXPECT_TRUE(desktop().windowClassNames(gone).empty());
    EXPECT_EQ(desktop().monitorWorkArea(gone), std::nullopt);
}

// The one monitor of the session at 100%: its work area is the desktop's less the task bar.
TEST(Win32Windows, AWindowsScaleAndItsMonitorsWorkArea)
{
    FakeChat chat("wechat", {"--at", "100,50,800,600"});
    ASSERT_NE(chat.window(), 0u);
    EXPECT_EQ(desktop().windowDpi(chat.window()), 96);
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(
        desktop().monitorWorkArea(chat.window()),
        (platform::Rect{work.left, work.top, work.right - work.left, work.bottom - work.top}));
    EXPECT_EQ(work.right - work.left, GetSystemMetrics(SM_CXSCREEN));
}

TEST(Win32Capture, ClientRegionHoldsThePixelsTheWindowPainted)
{
    FakeChat chat("wechat", {"--at", "150,80,800,600"});
    frontAndSettled(chat);
    // A region around the colour marks, offset so that client and screen origins differ.
    const Rect region{10, 90, 80, 40};
    const auto rgb = [](const fakechat::Mark &m) {
        return 0xff000000u | (std::uint32_t(m.red) << 16) | (std::uint32_t(m.green) << 8) | m.blue;
    };
    std::optional<platform::PixelBuffer> shot;
    ASSERT_TRUE(waitUntil([&] {
        shot = desktop().captureClientRegion(chat.window(), region);
        return shot && shot->at(15, 15) == rgb(fakechat::kMarks[0]);
    })) << "the red mark never showed at its place";
    ASSERT_EQ(shot->width, 80);
    ASSERT_EQ(shot->height, 40);
    for (const fakechat::Mark &mark : fakechat::kMarks) {
        const int x = mark.x - region.x + mark.width / 2, y = mark.y - region.y + mark.height / 2;
        EXPECT_EQ(shot->at(x, y), rgb(mark)) << "mark at client " << mark.x << "," << mark.y;
    }
    EXPECT_EQ(shot->at(2, 2), 0xffffffffu) << "the white background";
    EXPECT_EQ(shot->at(79, 39), 0xffffffffu);
}

TEST(Win32Capture, WorksFromAnotherThread)
{
    FakeChat chat("dingtalk");
    frontAndSettled(chat);
    std::optional<platform::PixelBuffer> shot;
    ASSERT_TRUE(waitUntil([&] {
        std::thread([&] {
            shot = desktop().captureClientRegion(chat.window(), {20, 100, 20, 20});
        }).join();
        return shot && shot->at(10, 10) == 0xffff0000u;
    }));
}

TEST(Win32Clipboard, UnicodeTextComesBackThroughTheAnsiCodePage)
{
    ASSERT_EQ(GetACP(), 936u) << "the wine session runs in a Simplified-Chinese locale";
    struct Case {
        const char *written;
        const char *readBack;
    } const cases[] = {
        {"您好!张主任", "您好!张主任"},
        {"客户备注 abc 123,早上好。", "客户备注 abc 123,早上好。"},
        {"两行\r\n第二行", "两行\r\n第二行"},
        {"泰文ไทย", "泰文???"}, // not in GBK: the system's substitute
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.written);
        ASSERT_TRUE(input().setClipboardText(c.written));
        EXPECT_EQ(input().clipboardText(), std::optional<std::string>(c.readBack));
    }
    ASSERT_TRUE(input().setClipboardText("表情😀"));
    const std::optional<std::string> emoji = input().clipboardText();
    ASSERT_TRUE(emoji);
    EXPECT_EQ(emoji->rfind("表情?", 0), 0u) << *emoji;
    EXPECT_EQ(emoji->find("😀"), std::string::npos);
}

TEST(Win32Clipboard, IsClosedAfterEveryCallAndABusyClipboardIsAFailure)
{
    ASSERT_TRUE(input().setClipboardText("第一"));
    ASSERT_TRUE(OpenClipboard(nullptr)) << "set left the clipboard open";
    CloseClipboard();
    ASSERT_TRUE(input().clipboardText());
    ASSERT_TRUE(OpenClipboard(nullptr)) << "read left the clipboard open";
    CloseClipboard();

    // Another thread holds the clipboard: writing fails and changes nothing.
    HANDLE opened = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread holder([&] {
        HWND owner = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                     nullptr, nullptr);
        OpenClipboard(owner);
        SetEvent(opened);
        WaitForSingleObject(release, 10000);
        CloseClipboard();
        DestroyWindow(owner);
    });
    WaitForSingleObject(opened, 10000);
    const platform::Status busy = input().setClipboardText("第二");
    SetEvent(release);
    holder.join();
    CloseHandle(opened);
    CloseHandle(release);
    EXPECT_FALSE(busy);
    EXPECT_FALSE(busy.error.empty());
    EXPECT_EQ(input().clipboardText(), std::optional<std::string>("第一"));
    EXPECT_TRUE(input().setClipboardText("第二")) << "works again once released";
}

TEST(Win32Input, TheInputHelperPastesWithCtrlVAndSendsWithEnter)
{
    FakeChat chat("wechat");
    ASSERT_NE(chat.window(), 0u);
    Mouse_And_Key helper; // on the Win32 desktop
    helper.set_text("您好!张主任");
    EXPECT_EQ(helper.get_text(), "您好!张主任");
    helper.set_window_foregGroun(chat.window());
    EXPECT_EQ(GetForegroundWindow(), hwnd(chat.window()));

    helper.key_even_zuhe(platform::vk::V, platform::vk::Control);
    ASSERT_TRUE(chat.waitForRecord("paste 您好!张主任")) << chat.recordText();
    helper.key_even(platform::vk::Enter);
    ASSERT_TRUE(chat.waitForRecord("send enter 您好!张主任")) << chat.recordText();

    // The key events arrived in order, with V held down for the 20 ms.
    std::vector<std::pair<std::string, long>> keys;
    for (const std::string &line : chat.records()) {
        if (line.rfind("key ", 0) != 0)
            continue;
        const auto last = line.rfind(' ');
        keys.emplace_back(line.substr(0, last), std::stol(line.substr(last + 1)));
    }
    ASSERT_GE(keys.size(), 4u);
    EXPECT_EQ(keys[0].first, "key down 17");
    EXPECT_EQ(keys[1].first, "key down 86");
    EXPECT_EQ(keys[2].first, "key up 86");
    EXPECT_EQ(keys[3].first, "key up 17");
    EXPECT_GE(keys[2].second - keys[1].second, 15);
}

TEST(Win32Input, CtrlEnterAndTypedCharactersReachTheInputBox)
{
    FakeChat chat("dingtalk");
    frontAndSettled(chat);
    for (char32_t c : std::u32string(U"中文a😀")) {
        ASSERT_TRUE(input().typeCharacter(c));
    }
    ASSERT_TRUE(input().keyDown(platform::vk::Control));
    ASSERT_TRUE(input().keyDown(platform::vk::Enter));
    ASSERT_TRUE(input().keyUp(platform::vk::Enter));
    ASSERT_TRUE(input().keyUp(platform::vk::Control));
    EXPECT_TRUE(chat.waitForRecord("send ctrl+enter 中文a😀"));
    EXPECT_FALSE(input().keyDown(0)) << "an invalid key code is refused";
}

TEST(Win32Input, ModifiersHeldFollowsTheKeys)
{
    FakeChat chat("other");
    frontAndSettled(chat);
    EXPECT_FALSE(input().modifiersHeld());
    for (int key : {platform::vk::Shift, platform::vk::Control, platform::vk::Alt}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(input().keyDown(key));
        EXPECT_TRUE(waitUntil([] { return input().modifiersHeld(); }, 2s));
        ASSERT_TRUE(input().keyUp(key));
        EXPECT_TRUE(waitUntil([] { return !input().modifiersHeld(); }, 2s));
    }
}

TEST(Win32Input, MouseClicksLandAtTheCursor)
{
    FakeChat chat("qq", {"--at", "100,50,800,600"});
    frontAndSettled(chat);
    POINT target{200, 150};
    ClientToScreen(hwnd(chat.window()), &target);
    const std::string where = " " + std::to_string(target.x) + " " + std::to_string(target.y);
    const auto count = [&](const std::string &line) {
        const std::vector<std::string> records = chat.records();
        return std::count(records.begin(), records.end(), line);
    };

    Mouse_And_Key helper;
    helper.mouse_left_click(target.x, target.y, 2);
    EXPECT_EQ(helper.getCursorPos(), std::make_pair(int(target.x), int(target.y)));
    EXPECT_TRUE(waitUntil([&] { return count("mouse left up" + where) == 2; }))
        << chat.recordText();
    EXPECT_EQ(count("mouse left down" + where), 2);

    helper.mouse_right_click(target.x, target.y);
    EXPECT_TRUE(waitUntil([&] { return count("mouse right up" + where) == 1; }))
        << chat.recordText();
    EXPECT_EQ(count("mouse right down" + where), 1);
}

TEST(Win32Shell, OpeningAMissingFileFails)
{
    winetest::TemporaryFolder folder;
    const platform::Status opened =
        desktop().openWithRegisteredApplication(winetest::narrow(folder.file(L"没有.xlsx")));
    EXPECT_FALSE(opened);
    EXPECT_FALSE(opened.error.empty());
    EXPECT_FALSE(desktop().openWithRegisteredApplication(""));
}

TEST(Win32CredentialStore, SecretsRoundTripAsUtf8)
{
    platform::CredentialStore &store = platform::systemCredentialStore();
    ASSERT_TRUE(store.available());
    const std::string name = "客户备注/测试/" + std::to_string(GetCurrentProcessId());
    EXPECT_EQ(store.read(name), std::nullopt);

    ASSERT_TRUE(store.write(name, "密钥-abc=123"));
    EXPECT_EQ(store.read(name), std::optional<std::string>("密钥-abc=123"));
    ASSERT_TRUE(store.write(name, "second"));
    EXPECT_EQ(store.read(name), std::optional<std::string>("second"));

    ASSERT_TRUE(store.remove(name));
    EXPECT_EQ(store.read(name), std::nullopt);
    EXPECT_TRUE(store.remove(name)) << "removing what is not there is no failure";
}

// The sidebar and the phrase window are shown and placed beside the chat window while the
// user types there: neither may take the front (Wine hands it over on any activation).
TEST(Win32Windows, ShowingOrPlacingAnOwnWindowLeavesTheChatInFront)
{
    FakeChat chat("qq", {"--at", "100,50,600,400"});
    ASSERT_NO_FATAL_FAILURE(frontAndSettled(chat));
    const HWND own = CreateWindowExW(0, L"STATIC", L"客户备注", WS_POPUP, 0, 0, 50, 50, nullptr,
                                     nullptr, nullptr, nullptr);
    ASSERT_NE(own, nullptr);
    const auto handle = platform::WindowHandle(own);

    ASSERT_TRUE(desktop().placeTopmost(handle, {800, 100, 200, 200}));
    pumpMessages();
    EXPECT_TRUE(IsWindowVisible(own));
    EXPECT_EQ(desktop().foregroundWindow(), chat.window()) << "placing took the front";

    ShowWindow(own, SW_HIDE);
    ASSERT_NO_FATAL_FAILURE(frontAndSettled(chat));
    ASSERT_TRUE(desktop().showWindow(handle));
    EXPECT_TRUE(waitUntil([&] {
        pumpMessages();
        return IsWindowVisible(own);
    }));
    EXPECT_EQ(desktop().foregroundWindow(), chat.window()) << "showing took the front";
    DestroyWindow(own);
}
