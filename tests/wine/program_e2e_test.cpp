// The Windows program from its dist folder, under Wine, beside the fake chat program: it
// starts in a working folder holding a workbook, docks beside the chat window in front,
// hides beside any other, reads the contact from the window title or the name strip, saves
// the shown row, and sends a filled phrase into the chat's input box.
#include "main_window_pixels.h"
#include "platform/desktop.h"
#include "wine_test_support.h"
#include "xlsx/workbook.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

using namespace std::chrono_literals;
using winetest::cameToFront;
using winetest::desktop;
using winetest::FakeChat;
using winetest::hwnd;
using winetest::input;
using winetest::narrow;
using winetest::waitUntil;
using winetest::widen;

namespace {

std::wstring hostPath(const char *path)
{
    std::wstring wide = widen(path);
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    return wide;
}

// The program as users get it, in a folder of its own that also holds its data, started from
// another folder (as a shortcut or the Run box does), its output in a file there. Given a
// `programFolder` whose datas is laid out already, the program is copied there; otherwise its
// datas gets a copy of `workbook`.
class ProgramRun {
public:
    explicit ProgramRun(const std::string &phrases = {}, const std::wstring &programFolder = {},
                        const char *workbook = CN_WORKBOOK)
        : programFolder_(programFolder.empty() ? work_.file(L"customer-notes") : programFolder)
    {
        const std::wstring dist = hostPath(CN_DIST_PROGRAM);
        const std::wstring distFolder = dist.substr(0, dist.rfind(L'\\'));
        EXPECT_TRUE(winetest::copyTree(distFolder, this->programFolder()));
        if (programFolder.empty())
            layOutData(phrases, workbook);
        start();
    }

    void layOutData(const std::string &phrases, const char *workbook)
    {
        CreateDirectoryW(dataFile(L"").c_str(), nullptr);
        CopyFileW(hostPath(workbook).c_str(), workbookPath().c_str(), FALSE);
        if (!phrases.empty()) {
            winetest::writeFile(phrasePath(), phrases);
            winetest::writeFile(dataFile(L"changed.json"), R"({"Enter键": 2, "Ctrl_Enter键": 0})");
        }
    }

    // Starts the program (again) from the working folder.
    std::unique_ptr<winetest::ChildProcess> startAgain(const std::wstring &outputName) const
    {
        return std::make_unique<winetest::ChildProcess>(programFolder() + L"\\customer-notes.exe",
                                                        std::vector<std::wstring>{}, work_.path(),
                                                        work_.file(outputName));
    }

    platform::WindowHandle mainWindow() const { return main_; }
    platform::WindowHandle topLevelWindow(const std::string &title) const
    {
        return winetest::topLevelWindowOf(process_->id(), title);
    }
    std::string printed() const { return winetest::readFile(outputPath()); }
    bool waitForPrinted(const std::string &text, std::chrono::milliseconds timeout = 20s) const
    {
        return waitUntil([&] { return printed().find(text) != std::string::npos; }, timeout);
    }
    // True once nothing new was printed for `quiet` (bounded by `timeout`).
    bool waitForQuiet(std::chrono::milliseconds quiet,
                      std::chrono::milliseconds timeout = 20s) const
    {
        std::string last = printed();
        auto since = std::chrono::steady_clock::now();
        return waitUntil(
            [&] {
                std::string now = printed();
                if (now != last) {
                    last = std::move(now);
                    since = std::chrono::steady_clock::now();
                }
                return std::chrono::steady_clock::now() - since >= quiet;
            },
            timeout);
    }
    std::wstring programFolder() const { return programFolder_; }
    std::wstring dataFile(const std::wstring &name) const
    {
        return programFolder() + L"\\datas\\" + name;
    }
    std::wstring workbookPath() const { return dataFile(L"客户信息.xlsx"); }
    std::wstring phrasePath() const { return dataFile(L"快捷语.txt"); }
    std::wstring captureFilePath() const { return dataFile(L"dqyh.png"); }
    winetest::ChildProcess &process() { return *process_; }
    std::wstring workingFile(const std::wstring &name) const { return work_.file(name); }

private:
    void start()
    {
        process_ = startAgain(L"printed.txt");
        // Started once its window is shown and has taken the front, as a program the user
        // just opened does; a chat window brought forward before that loses the front again.
        waitUntil(
            [&] {
                main_ = topLevelWindow("客户备注");
                return main_ != 0 && GetForegroundWindow() == hwnd(main_);
            },
            30s);
    }
    std::wstring outputPath() const { return work_.file(L"printed.txt"); }

    winetest::TemporaryFolder work_;
    std::wstring programFolder_;
    std::unique_ptr<winetest::ChildProcess> process_;
    platform::WindowHandle main_ = 0;
};

RECT outerRect(platform::WindowHandle window)
{
    RECT r{};
    GetWindowRect(hwnd(window), &r);
    return r;
}

RECT clientOnScreen(platform::WindowHandle window)
{
    RECT r{};
    GetClientRect(hwnd(window), &r);
    MapWindowPoints(hwnd(window), nullptr, reinterpret_cast<POINT *>(&r), 2);
    return r;
}

void click(POINT at)
{
    ASSERT_EQ(winetest::clickAt(at.x, at.y), "");
}

// The middle of the "保存修改" button on the screen.
std::optional<POINT> saveButtonCentre(platform::WindowHandle main)
{
    RECT client{};
    GetClientRect(hwnd(main), &client);
    const auto y = pixels::saveButtonMiddle(desktop(), main, client.right, client.bottom);
    if (!y)
        return std::nullopt;
    POINT centre{client.right / 2, *y};
    ClientToScreen(hwnd(main), &centre);
    return centre;
}

std::vector<int> tableRowMiddles(platform::WindowHandle main)
{
    RECT client{};
    GetClientRect(hwnd(main), &client);
    return pixels::tableRowMiddles(desktop(), main, client.right, client.bottom);
}

std::string typeText(const std::u32string &text)
{
    for (char32_t c : text)
        if (!input().typeCharacter(c))
            return "typing failed";
    return {};
}

// Clicks `at` in the sidebar until the sidebar is in front: under load Wine now and then
// leaves a click into a window behind the front one without activating it, and a user
// clicks again. False when three clicks did not do.
bool clickIntoSidebar(const ProgramRun &run, POINT at)
{
    const auto inFront = [&] { return GetForegroundWindow() == hwnd(run.mainWindow()); };
    for (int attempt = 0; attempt < 3 && !inFront(); ++attempt) {
        click(at);
        waitUntil(inFront, 3s);
    }
    return inFront();
}

// Types `text` into the value of the notes table's row `row` as a user does, and gives the
// centre of "保存修改". Passes that still see the chat window in front hand its contact over
// again meanwhile; what is typed stays.
void typeIntoRow(const ProgramRun &run, int row, const std::u32string &text, POINT *save)
{
    std::vector<int> rows;
    ASSERT_TRUE(waitUntil([&] {
        return (rows = tableRowMiddles(run.mainWindow())).size() >= std::size_t(row) + 2;
    })) << rows.size()
        << " rows";
    const RECT client = clientOnScreen(run.mainWindow());
    const POINT value{client.right - 40, client.top + rows[std::size_t(row)]};
    ASSERT_TRUE(clickIntoSidebar(run, value)) << run.printed();
    // Clicks and keys sent while Wine is still activating the sidebar go astray: wait until
    // the passes, which print the contact while QQ is in front, have stopped.
    ASSERT_TRUE(run.waitForQuiet(700ms)) << run.printed();
    click(value);
    // A click on the current cell opens its editor once the double-click time is over; keys
    // typed before would start an editor of their own that this one replaces.
    std::this_thread::sleep_for(800ms);
    ASSERT_EQ(typeText(text), "");
    std::optional<POINT> button;
    ASSERT_TRUE(
        waitUntil([&] { return (button = saveButtonCentre(run.mainWindow())).has_value(); }));
    *save = *button;
}

// Clicks "保存修改" at `save` until `done`. Under load a click there now and then does
// nothing (a few times in a few dozen runs, the click seemingly lost); a user whose click did
// nothing clicks again, and a second save of nothing new writes nothing. False when three
// clicks did not do.
bool pressSave(POINT save, const std::function<bool()> &done)
{
    for (int attempt = 0; attempt < 3 && !done(); ++attempt) {
        click(save);
        waitUntil(done, 5s);
    }
    return done();
}

std::size_t countOf(const std::string &text, const std::string &part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

std::string cellText(const std::wstring &workbook, int row, int column)
{
    const auto book = xlsx::Workbook::open(winetest::readFile(workbook));
    return book->activeSheet().cell(row, column).displayText();
}

} // namespace

TEST(ProgramUnderWine, StartsShowsTheSidebarAndExitsZeroWhenClosed)
{
    ProgramRun run;
    ASSERT_NE(run.mainWindow(), 0u) << run.printed();
    EXPECT_TRUE(IsWindowVisible(hwnd(run.mainWindow())));
    EXPECT_TRUE(GetWindowLongPtrW(hwnd(run.mainWindow()), GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(outerRect(run.mainWindow()).left, GetSystemMetrics(SM_CXSCREEN) - 2)
        << "parked at the desktop's right edge until a chat window comes";
    // Its data is the program folder's, not the working folder's.
    EXPECT_EQ(GetFileAttributesW(run.workingFile(L"datas").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(run.printed().find("客户表格"), std::string::npos) << run.printed();
    PostMessageW(hwnd(run.mainWindow()), WM_CLOSE, 0, 0);
    EXPECT_EQ(run.process().waitForExit(20s), 0) << run.printed();
}

TEST(ProgramUnderWine, ASecondStartShowsTheRunningCopyAndEndsWithZero)
{
    ProgramRun run;
    ASSERT_NE(run.mainWindow(), 0u) << run.printed();
    ShowWindow(hwnd(run.mainWindow()), SW_HIDE); // as beside a window that is no chat
    const auto second = run.startAgain(L"second.txt");
    EXPECT_EQ(second->waitForExit(30s), 0);
    const std::string said = winetest::readFile(run.workingFile(L"second.txt"));
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(said.rfind("客户备注已在运行：已让它显示", 0), 0u) << said;
    EXPECT_TRUE(run.waitForPrinted("客户备注已在运行\n")) << run.printed();
    EXPECT_TRUE(IsWindowVisible(hwnd(run.mainWindow())));
    EXPECT_EQ(run.process().waitForExit(0ms), -1) << "the running copy ended";
}

TEST(ProgramUnderWine, DocksBesideQqShowsTheContactAndHidesBesideAnotherWindow)
{
    FakeChat qq("qq", {"--name", "张三", "--at", "100,50,800,600"});
    ProgramRun run({}, {}, CN_TYPED_WORKBOOK);
    ASSERT_NE(run.mainWindow(), 0u) << run.printed();
    ASSERT_TRUE(cameToFront(qq.window()));

    // The request is the QQ window's rectangle adjusted by (0, 6, -8, -14): (100, 56, 792, 586).
    ASSERT_TRUE(waitUntil([&] {
        const RECT frame = outerRect(run.mainWindow());
        RECT client{};
        GetClientRect(hwnd(run.mainWindow()), &client);
        return frame.left == 892 && frame.top == 56 && client.bottom == 556;
    })) << "frame at "
        << outerRect(run.mainWindow()).left << "," << outerRect(run.mainWindow()).top << "\n"
        << run.printed();
    EXPECT_TRUE(IsWindowVisible(hwnd(run.mainWindow())));
    ASSERT_TRUE(run.waitForPrinted("张三\n")) << run.printed();

    // A new 职位 typed into the notes table stays while QQ, clicked into to reply, hands its
    // name over on every pass; "保存修改" then writes it and leaves the other cells' kinds.
    POINT save{};
    ASSERT_NO_FATAL_FAILURE(typeIntoRow(run, 1, U"总监", &save)); // 职位's value
    click({250, 300});                                            // into the QQ window
    const auto namesPrinted = [&] { return countOf(run.printed(), "张三\n"); };
    const std::size_t before = namesPrinted();
    ASSERT_TRUE(waitUntil([&] { return namesPrinted() >= before + 3; })) << run.printed();

    // Back in the sidebar (on a label, which starts no edit), then "保存修改".
    const RECT client = clientOnScreen(run.mainWindow());
    const std::vector<int> rows = tableRowMiddles(run.mainWindow());
    ASSERT_FALSE(rows.empty());
    ASSERT_TRUE(clickIntoSidebar(run, {client.left + 10, client.top + rows[0]})) << run.printed();
    ASSERT_TRUE(waitUntil([&] { return saveButtonCentre(run.mainWindow()).has_value(); }));
    save = *saveButtonCentre(run.mainWindow());
    const std::string bytesBefore = winetest::readFile(run.workbookPath());
    ASSERT_TRUE(pressSave(save, [&] {
        return winetest::readFile(run.workbookPath()) != bytesBefore;
    })) << run.printed();
    const auto book = xlsx::Workbook::open(winetest::readFile(run.workbookPath()));
    using Kind = xlsx::CellValue::Kind;
    const struct {
        int column;
        Kind kind;
        const char *shown;
    } expected[] = {{1, Kind::Text, "张三"},         {2, Kind::Text, "总监"},
                    {3, Kind::Number, "1383838438"}, {4, Kind::Empty, ""},
                    {5, Kind::Number, "4.5"},        {6, Kind::DateTime, "1990-05-06 00:00:00"},
                    {7, Kind::Boolean, "True"}};
    for (const auto &cell : expected) {
        const xlsx::CellValue value = book->activeSheet().cell(2, cell.column);
        EXPECT_EQ(value.kind, cell.kind) << "column " << cell.column;
        EXPECT_EQ(value.displayText(), cell.shown) << "column " << cell.column;
    }

    FakeChat other("other");
    ASSERT_TRUE(cameToFront(other.window()));
    EXPECT_TRUE(waitUntil([&] { return !IsWindowVisible(hwnd(run.mainWindow())); }))
        << run.printed();
}

std::string bigEndian32(int value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[std::size_t(i)] = char((unsigned(value) >> (24 - 8 * i)) & 0xff);
    return bytes;
}

TEST(ProgramUnderWine, BesideTheOcrChatsTheLocalEngineReadsTheNameStrip)
{
    struct Case {
        const char *profile;
        const char *name;
        int stripWidth, stripHeight;
    } const cases[] = {
        {"wechat", "王五", 350, 30},
        {"aliwangwang", "李四", 360, 45},
        {"dingtalk", "王五", 272, 25},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.profile);
        FakeChat chat(c.profile, {"--name", c.name, "--at", "100,50,800,600"});
        ProgramRun run;
        ASSERT_NE(run.mainWindow(), 0u) << run.printed();
        ASSERT_TRUE(cameToFront(chat.window()));
        EXPECT_TRUE(waitUntil([&] { return outerRect(run.mainWindow()).left == 900; }));
        // The recognition result is printed; the strip went through the capture file, a PNG
        // of the profile's name region.
        ASSERT_TRUE(run.waitForPrinted(std::string("\"words\":\"") + c.name, 60s)) << run.printed();
#ifdef CN_DIST_HAS_PPOCR
        EXPECT_EQ(run.printed().find("falls back to Tesseract"), std::string::npos)
            << "the PP-OCR network in the dist folder serves\n"
            << run.printed();
#endif
        const std::string png = winetest::readFile(run.captureFilePath());
        ASSERT_GE(png.size(), 24u);
        EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
        EXPECT_EQ(png.substr(16, 8), bigEndian32(c.stripWidth) + bigEndian32(c.stripHeight));
    }
}

namespace {

// The display's scale for programs started from now on (Wine reads it as each one starts);
// back to 100% when this goes.
class DisplayScale {
public:
    explicit DisplayScale(DWORD dpi) { set(dpi); }
    ~DisplayScale() { set(96); }
    DisplayScale(const DisplayScale &) = delete;
    DisplayScale &operator=(const DisplayScale &) = delete;

private:
    static void set(DWORD dpi)
    {
        RegSetKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels", REG_DWORD, &dpi,
                        sizeof(dpi));
    }
};

int scaledBy(int pixels, int dpi)
{
    return int(std::lround(double(pixels) * dpi / 96));
}

} // namespace

// Run in a Wine prefix of its own (it changes the display's scale). At 125%, 150% and 200%
// the chat programs lay their name strips out that much larger: the program reads each OCR
// profile's name there and docks with the scaled constants.
TEST(ProgramAtDisplayScale, ReadsEveryOcrProfilesNameAndDocksAtTheScaledPlace)
{
    struct Profile {
        const char *profile;
        const char *name;
        int stripWidth, stripHeight;
    } const profiles[] = {
        {"wechat", "王五", 350, 30},
        {"aliwangwang", "李四", 360, 45},
        {"dingtalk", "张三", 272, 25},
    };
    for (const int dpi : {96, 120, 144, 192}) {
        SCOPED_TRACE("dpi " + std::to_string(dpi));
        const DisplayScale scale{DWORD(dpi)};
        // As wide as a chat window holding the name region at this scale; the session's
        // screen (2400 x 1400) leaves room for the sidebar on its right.
        const int width = scaledBy(700, dpi);
        const std::string at = "50,50," + std::to_string(width) + ",600";
        std::vector<std::unique_ptr<FakeChat>> chats;
        for (const Profile &p : profiles) {
            chats.push_back(std::make_unique<FakeChat>(
                p.profile,
                std::vector<std::string>{"--name", p.name, "--at", at, "--scaled", "yes"}));
            ASSERT_TRUE(chats.back()->waitForRecord("dpi " + std::to_string(dpi)))
                << chats.back()->recordText();
        }
        ProgramRun run;
        ASSERT_NE(run.mainWindow(), 0u) << run.printed();
        for (std::size_t i = 0; i < chats.size(); ++i) {
            const Profile &p = profiles[i];
            SCOPED_TRACE(p.profile);
            ASSERT_TRUE(cameToFront(chats[i]->window()));
            ASSERT_TRUE(run.waitForPrinted(std::string("\"words\":\"") + p.name + "\"}", 60s))
                << run.printed();
            // The frame at the chat window's right edge, its client area the scaled 30 less
            // tall than the chat window.
            EXPECT_TRUE(waitUntil([&] {
                RECT client{};
                GetClientRect(hwnd(run.mainWindow()), &client);
                return outerRect(run.mainWindow()).left == 50 + width &&
                       outerRect(run.mainWindow()).top == 50 &&
                       client.bottom == 600 - scaledBy(30, dpi);
            })) << "frame at "
                << outerRect(run.mainWindow()).left << "," << outerRect(run.mainWindow()).top;
            // The capture file holds a PNG of the scaled name region.
            const std::string size = bigEndian32(scaledBy(p.stripWidth, dpi)) +
                                     bigEndian32(scaledBy(p.stripHeight, dpi));
            EXPECT_TRUE(waitUntil([&] {
                const std::string png = winetest::readFile(run.captureFilePath());
                return png.size() >= 24 && png.substr(16, 8) == size;
            })) << run.printed();
            // One line per case, for the record of what each scale gave.
            RECT client{};
            GetClientRect(hwnd(run.mainWindow()), &client);
            std::printf("dpi %d %s: read %s, frame at %ld,%ld, client height %ld, strip %dx%d\n",
                        dpi, p.profile, p.name, outerRect(run.mainWindow()).left,
                        outerRect(run.mainWindow()).top, client.bottom, scaledBy(p.stripWidth, dpi),
                        scaledBy(p.stripHeight, dpi));
        }
    }
}

namespace {

std::string ansiBytes(const std::wstring &text)
{
    const int n =
        WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(std::size_t(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), bytes.data(), n, nullptr,
                        nullptr);
    return bytes;
}

// Opens "快捷语句" from the lowest button of the main window; 0 when it did not open or
// did not come to the front, with `why` saying which.
// The middle of "快捷语句", the lowest button, below "保存修改" as the screen shows them, once
// the window's layout has caught up with its size: just after docking, the buttons may still
// stand where the taller parked window had them, "保存修改" over the new bottom edge. The
// pixels are read at the buttons' left end, away from their texts.
std::optional<POINT> phraseButtonCentre(platform::WindowHandle main)
{
    RECT client{};
    GetClientRect(hwnd(main), &client);
    const auto shot = desktop().captureClientRegion(main, {4, 0, 1, client.bottom});
    if (!shot)
        return std::nullopt;
    int saveBottom = -1;
    for (int y = shot->height - 1; y >= 0 && saveBottom < 0; --y)
        if (shot->at(0, y) == 0xff1a73e8u)
            saveBottom = y + 1;
    if (saveBottom < 0 || client.bottom - saveBottom < 16)
        return std::nullopt;
    POINT centre{client.right / 2, (saveBottom + client.bottom) / 2};
    ClientToScreen(hwnd(main), &centre);
    return centre;
}

platform::WindowHandle openPhraseWindow(const ProgramRun &run, std::string &why)
{
    std::optional<POINT> button;
    if (!waitUntil([&] { return (button = phraseButtonCentre(run.mainWindow())).has_value(); })) {
        why = "no 快捷语句 button below 保存修改 on the screen\n";
        return 0;
    }
    click(*button);
    platform::WindowHandle phrases = 0;
    const bool opened = waitUntil([&] { return (phrases = run.topLevelWindow("快捷语句")) != 0; });
    // Shown is not yet in front: a click and keys sent before Wine has activated the new
    // window reach the window behind it.
    if (!opened || !waitUntil([&] { return desktop().foregroundWindow() == phrases; })) {
        const platform::WindowHandle front = desktop().foregroundWindow();
        why = std::string(opened ? "the phrase window is not in front" : "no phrase window") +
              "; in front: \"" + desktop().windowTitle(front) + "\" (" + std::to_string(front) +
              "), the main window " + std::to_string(run.mainWindow()) + "\n";
        return 0;
    }
    return phrases;
}

// A point of the phrase table's first row, `x` pixels into its client area.
POINT firstPhraseRow(platform::WindowHandle phrases, int x)
{
    const RECT client = clientOnScreen(phrases);
    return {client.left + x, client.top + 42};
}

// Brings the QQ window to the front and waits until the program shows its contact beside it.
void dockBeside(const FakeChat &qq, const ProgramRun &run)
{
    ASSERT_NE(run.mainWindow(), 0u) << run.printed();
    ASSERT_TRUE(cameToFront(qq.window()));
    ASSERT_TRUE(run.waitForPrinted("张三\n")) << run.printed();
    // Moved and resized (the QQ request (100, 56, 792, 586): frame x 892, client height 556),
    // so points taken from its client area afterwards hit what they aim at.
    ASSERT_TRUE(waitUntil([&] {
        RECT client{};
        GetClientRect(hwnd(run.mainWindow()), &client);
        return outerRect(run.mainWindow()).left == 892 && client.bottom == 556;
    }));
}

// The program docked beside QQ (contact 张三) with its phrase window open.
struct PhrasesBesideQq {
    explicit PhrasesBesideQq(const std::string &phraseFile) : run(phraseFile) {}
    void open()
    {
        ASSERT_NO_FATAL_FAILURE(dockBeside(qq, run));
        std::string why;
        phrases = openPhraseWindow(run, why);
        ASSERT_NE(phrases, 0u) << why << run.printed();
    }
    FakeChat qq{"qq", {"--name", "张三", "--at", "100,50,800,600"}};
    ProgramRun run;
    platform::WindowHandle phrases = 0;
};

} // namespace

TEST(ProgramUnderWine, SendPastesTheFilledPhraseIntoTheChatAndPressesEnter)
{
    PhrasesBesideQq docked(ansiBytes(L"您好![姓][职位]"));
    ASSERT_NO_FATAL_FAILURE(docked.open());
    const FakeChat &qq = docked.qq;
    const ProgramRun &run = docked.run;
    click(firstPhraseRow(docked.phrases, 250)); // "发送"
    EXPECT_TRUE(qq.waitForRecord("paste 您好!张主任")) << qq.recordText() << run.printed();
    EXPECT_TRUE(qq.waitForRecord("send enter 您好!张主任")) << qq.recordText();
    EXPECT_TRUE(run.waitForPrinted(std::to_string(qq.window()) + "\n"))
        << "the chat window's handle is printed at each send\n"
        << run.printed();
}

TEST(ProgramUnderWine, PhrasesAreWrittenInTheSystemCodePageUnlessTheyLeaveIt)
{
    PhrasesBesideQq docked(ansiBytes(L"旧的一句"));
    ASSERT_NO_FATAL_FAILURE(docked.open());
    const ProgramRun &run = docked.run;

    struct Case {
        std::u32string typed;
        std::string fileBytes;
    } const cases[] = {
        {U"早上好", ansiBytes(L"早上好")},             // GBK: d4e7 c9cf bac3
        {U"早ไทย", "\xEF\xBB\xBF" + narrow(L"早ไทย")}, // outside GBK: UTF-8 with its mark
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(narrow(std::wstring(c.typed.begin(), c.typed.end())));
        click(firstPhraseRow(docked.phrases, 80));
        ASSERT_EQ(typeText(c.typed), "");
        ASSERT_TRUE(input().keyDown(platform::vk::Enter));
        ASSERT_TRUE(input().keyUp(platform::vk::Enter));
        EXPECT_TRUE(waitUntil([&] { return winetest::readFile(run.phrasePath()) == c.fileBytes; }))
            << "file holds " << winetest::readFile(run.phrasePath()) << "\n"
            << run.printed();
    }
    EXPECT_EQ(ansiBytes(L"早上好"), "\xD4\xE7\xC9\xCF\xBA\xC3");
}

TEST(ProgramUnderWine, SaveOnAFullDiskKeepsTheWorkbookSaysSoAndWorksOnceThereIsRoom)
{
    // A program folder whose datas lies on a full tmpfs (tests/common/full-volumes.sh).
    const char *folder = std::getenv("CN_FULL_PROGRAM_FOLDER");
    if (!folder || !*folder)
        GTEST_SKIP() << "no full file system: "
                     << (std::getenv("CN_FULL_VOLUMES_SKIP") ? std::getenv("CN_FULL_VOLUMES_SKIP")
                                                             : "run by full-volumes.sh");
    FakeChat qq{"qq", {"--name", "张三", "--at", "100,50,800,600"}};
    ProgramRun run({}, widen(folder));
    ASSERT_NO_FATAL_FAILURE(dockBeside(qq, run));
    const std::string original = winetest::readFile(run.workbookPath());
    ASSERT_FALSE(original.empty());

    POINT save{};
    ASSERT_NO_FATAL_FAILURE(typeIntoRow(run, 2, U"总监", &save)); // 职位's value
    ASSERT_TRUE(pressSave(save, [&] {
        return run.printed().find("磁盘已满") != std::string::npos;
    })) << run.printed();
    platform::WindowHandle failed = 0;
    EXPECT_TRUE(waitUntil([&] { return (failed = run.topLevelWindow("保存失败")) != 0; }));
    EXPECT_EQ(winetest::readFile(run.workbookPath()), original);

    // The user frees some space, closes the message and presses the button again.
    const std::string volumes = std::getenv("CN_FULL_VOLUMES");
    const std::size_t drive = volumes.find("tmpfs-0k=") + 9; // its datas is the program's
    ASSERT_TRUE(DeleteFileW(widen(volumes.substr(drive, 2) + "\\filler").c_str()));
    PostMessageW(hwnd(failed), WM_CLOSE, 0, 0);
    ASSERT_TRUE(waitUntil([&] { return run.topLevelWindow("保存失败") == 0; }));
    ASSERT_TRUE(pressSave(save, [&] { return winetest::readFile(run.workbookPath()) != original; }))
        << run.printed();
    EXPECT_EQ(cellText(run.workbookPath(), 2, 1), "张三");
    EXPECT_EQ(cellText(run.workbookPath(), 2, 3), "总监");
}

namespace {

// True once the sidebar and the phrase window beside it stand at the chat window's right
// edge, so that a point taken from the phrase window now hits what it aims at.
bool dockedWithPhrasesBeside(const ProgramRun &run, platform::WindowHandle phrases,
                             platform::WindowHandle chat)
{
    const RECT chatFrame = outerRect(chat), main = outerRect(run.mainWindow());
    const RECT beside = outerRect(phrases);
    // The phrase window's frame starts at the sidebar's x plus its client width.
    return main.left == chatFrame.right && main.top == chatFrame.top && beside.left > main.left &&
           beside.left <= main.right && beside.top == main.top;
}

std::string rectsOf(const std::vector<platform::WindowHandle> &windows)
{
    std::ostringstream out;
    for (platform::WindowHandle w : windows) {
        const RECT r = outerRect(w);
        out << r.left << "," << r.top << "-" << r.right << "," << r.bottom << " ";
    }
    return out.str();
}

bool anyRecordHolds(const std::vector<const FakeChat *> &chats, const std::string &text)
{
    for (const FakeChat *chat : chats)
        if (chat->recordText().find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace

// From QQ 张三 to WeChat 李四, then to a group chat whose name strip shows nothing: "发送"
// pressed the moment the sidebar stands beside the new chat never pastes 张三's details.
TEST(ProgramUnderWine, ASwitchThenAnImmediateSendNeverPastesThePreviousContactsValues)
{
    // Placed so that the sidebar, docked beside the chat before, covers no name strip.
    FakeChat wechat("wechat", {"--name", "李四", "--at", "60,120,700,600"});
    FakeChat group("dingtalk", {"--name", " ", "--at", "60,40,700,600"});
    PhrasesBesideQq docked(ansiBytes(L"您好![姓][职位]"));
    ASSERT_NO_FATAL_FAILURE(docked.open());
    const ProgramRun &run = docked.run;
    const std::vector<const FakeChat *> chats{&docked.qq, &wechat, &group};

    ASSERT_TRUE(desktop().bringToFront(wechat.window()));
    ASSERT_TRUE(waitUntil([&] {
        return dockedWithPhrasesBeside(run, docked.phrases, wechat.window());
    })) << rectsOf({wechat.window(), run.mainWindow(), docked.phrases})
        << run.printed();
    click(firstPhraseRow(docked.phrases, 250)); // "发送"
    // Refused while 李四 is being read, or, had the reading been quicker, 李四's own values.
    EXPECT_TRUE(waitUntil([&] {
        return run.printed().find("没有发送: 正在识别当前聊天对象") != std::string::npos ||
               wechat.recordText().find("paste ") != std::string::npos;
    })) << run.printed()
        << wechat.recordText();
    EXPECT_FALSE(anyRecordHolds(chats, "张主任")) << wechat.recordText();

    ASSERT_TRUE(desktop().bringToFront(group.window()));
    ASSERT_TRUE(waitUntil([&] {
        return dockedWithPhrasesBeside(run, docked.phrases, group.window());
    })) << run.printed();
    click(firstPhraseRow(docked.phrases, 250));
    // Once the strip has read as nothing the sidebar says so, and "发送" keeps refusing.
    ASSERT_TRUE(run.waitForPrinted("显示的是 李四 的资料，不是当前聊天对象", 60s)) << run.printed();
    const std::size_t before = run.printed().size();
    click(firstPhraseRow(docked.phrases, 250));
    EXPECT_TRUE(waitUntil([&] {
        return run.printed().find("没有发送: 当前聊天对象未识别", before) != std::string::npos;
    })) << run.printed();
    std::this_thread::sleep_for(300ms); // a paste, had one been made, is recorded by now
    EXPECT_FALSE(anyRecordHolds({&group}, "paste ")) << group.recordText();
    EXPECT_FALSE(anyRecordHolds({&docked.qq}, "paste ")) << docked.qq.recordText();
    EXPECT_FALSE(anyRecordHolds(chats, "张主任"));
}
