// The foreground watcher's pass on the fake desktop with a scripted recognizer.

#include "codes/common/console.h"
#include "codes/watching/chat_profiles.h"
#include "codes/watching/foreground_watcher.h"
#include "codes/watching/qjbl.h"
#include "platform/fake/fake_desktop.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>
#include <set>
#include <variant>

using platform::FakeCall;
using platform::FakeDesktop;
using platform::PixelBuffer;
using platform::Rect;
using platform::WindowHandle;

namespace {

// One scripted answer: a result, no result, or a request that never reached the recognizer.
struct NotReached {
    std::string why;
};
using Answer = std::variant<QJsonObject, std::nullopt_t, NotReached>;

QJsonObject linesResult(std::initializer_list<QString> lines)
{
    QJsonArray array;
    for (const QString &line : lines)
        array.append(QJsonObject{{QStringLiteral("words"), line}});
    return QJsonObject{{QStringLiteral("words_result"), array},
                       {QStringLiteral("words_result_num"), int(lines.size())}};
}

class ScriptedEngine : public ocr::Engine {
public:
    // Answers in turn; the last answer repeats.
    std::deque<Answer> answers{linesResult({QStringLiteral("张三")})};
    std::vector<QByteArray> requests;
    // What the program held of the chat in front while each request was out.
    std::vector<ChatSighting> sightingsDuringRequests;

    cn::Result<ocr::Reading> get_text(const QByteArray &image) override
    {
        requests.push_back(image);
        sightingsDuringRequests.push_back(get_chat_sighting());
        Answer answer = answers.front();
        if (answers.size() > 1)
            answers.pop_front();
        if (auto *failed = std::get_if<NotReached>(&answer))
            return cn::Status::failure(failed->why);
        if (auto *result = std::get_if<QJsonObject>(&answer))
            return ocr::Reading(*result);
        return ocr::Reading();
    }
    // Stands for a key or token the recognizer holds.
    QString secret = QStringLiteral("Tok3nS3cret");
    QString redacted(const QString &text) const override
    {
        return QString(text).replace(secret, QStringLiteral("***"));
    }
};

PixelBuffer filled(int width, int height, std::uint32_t colour)
{
    PixelBuffer buffer;
    buffer.width = width;
    buffer.height = height;
    buffer.pixels.assign(std::size_t(width) * height, colour);
    return buffer;
}

// A desktop on which a window can close between two calls of one pass, and which notes
// whose title was read (on Windows a read that waits on the window's thread).
class RacingDesktop : public FakeDesktop {
public:
    bool rectGone = false;
    std::set<WindowHandle> titlesRead;
    std::optional<Rect> windowRect(WindowHandle window) override
    {
        return rectGone ? std::nullopt : FakeDesktop::windowRect(window);
    }
    std::string windowTitle(WindowHandle window) override
    {
        titlesRead.insert(window);
        return FakeDesktop::windowTitle(window);
    }
};

class WatcherTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("datas"));
        capturePath = dir.filePath(QStringLiteral("datas/dqyh.png"));
        mainHandle = desktop.addWindow("客户备注", "customer-notes", {1598, 0, 228, 538});
        mainWindow = mainHandle;
        other = desktop.addWindow("Terminal", "XTerm", {0, 0, 640, 480});
        setPrintSink([this](const QString &line) { printed.push_back(line); });
        set_hwnd(platform::kNoWindow);
        set_chat_sighting({});
    }
    void TearDown() override { setPrintSink({}); }

    ForegroundWatcher &watcher()
    {
        if (!watcher_) {
            ForegroundWatcher::Outputs outputs{
                [this](int x, int y, int w, int h) {
                    moves.push_back(Rect{x, y, w, h});
                },
                [this](const QString &name, const ChatSighting &origin) {
                    names.push_back(name);
                    origins.push_back(origin);
                },
                [this](const ChatSighting &chat) { sightings.push_back(chat); }};
            watcher_ = std::make_unique<ForegroundWatcher>(desktop, engine, mainWindow,
                                                           phraseWindow, capturePath, outputs);
            watcher_->begin();
        }
        return *watcher_;
    }
    void passes(int count)
    {
        for (int i = 0; i < count; ++i)
            watcher().runPass();
    }

    WindowHandle addChat(const std::string &title, const std::string &className,
                         Rect rect = {100, 50, 800, 600}, int dpi = platform::kDefaultDpi)
    {
        platform::FakeWindow window;
        window.title = title;
        window.classNames = {className};
        window.rect = rect;
        window.dpi = dpi;
        window.client = filled(rect.width, rect.height, 0xffffffff);
        return desktop.addWindow(window);
    }
    WindowHandle addPhraseWindow()
    {
        phraseHandle = desktop.addWindow("快捷语句", "customer-notes", {1826, 0, 297, 539});
        phraseWindow = phraseHandle;
        return phraseHandle;
    }
    std::vector<std::string> showHide() const
    {
        return desktop.eventLines({FakeCall::Show, FakeCall::Hide});
    }
    std::string line(const char *verb, WindowHandle handle) const
    {
        return std::string(verb) + ' ' + std::to_string(handle);
    }

    QTemporaryDir dir;
    QString capturePath;
    RacingDesktop desktop;
    std::shared_ptr<ScriptedEngine> engine = std::make_shared<ScriptedEngine>();
    std::atomic<WindowHandle> mainWindow{platform::kNoWindow};
    std::atomic<WindowHandle> phraseWindow{platform::kNoWindow};
    WindowHandle mainHandle = 0, phraseHandle = 0, other = 0;
    std::vector<Rect> moves;
    std::vector<QString> names;
    std::vector<ChatSighting> origins; // beside each name
    std::vector<ChatSighting> sightings;
    std::vector<QString> printed;
    std::unique_ptr<ForegroundWatcher> watcher_;
};

TEST(ChatProfiles, TitleAndClassTests)
{
    struct Case {
        std::string title;
        std::vector<std::string> classes;
        const char *application; // nullptr: no profile
    };
    const Case cases[] = {
        {"微信", {"WeChatMainWndForPC"}, "WeChat"},
        {"微信 ", {"WeChatMainWndForPC"}, nullptr},
        {"微信", {"wechat", "WeChatMainWndForPC"}, "WeChat"}, // either WM_CLASS string
        {"微信", {"WeChatMainWndForPC", "WeChat"}, "WeChat"},
        {"微信", {"wechatmainwndforpc"}, nullptr},
        {"与张三的对话 - 阿里旺旺", {"StandardFrame"}, "AliWangWang"},
        {"阿里旺旺", {"StandardFrame"}, "AliWangWang"},
        {"阿里旺", {"StandardFrame"}, nullptr},
        {"张三等3人", {"TXGuiFoundation"}, "QQ"},
        {"", {"TXGuiFoundation"}, "QQ"},
        {"QQ", {"TXGuiFoundation"}, nullptr},
        {"qq", {"TXGuiFoundation"}, "QQ"},
        {"钉钉", {"StandardFrame_DingTalk"}, "DingTalk"},
        {"钉钉", {"StandardFrame"}, nullptr},
        {"张三", {}, nullptr},
    };
    for (const Case &c : cases) {
        const chat::Profile *profile = chat::matchProfile(c.title, c.classes);
        if (c.application) {
            ASSERT_NE(profile, nullptr) << c.title;
            EXPECT_EQ(profile->application, c.application) << c.title;
        } else {
            EXPECT_EQ(profile, nullptr) << c.title << " matched " << profile->application;
        }
    }
}

TEST(ChatProfiles, NameFromTitleEndsBeforeTheFirstDeng)
{
    EXPECT_EQ(chat::nameFromTitle("张三等3人"), "张三");
    EXPECT_EQ(chat::nameFromTitle("李四"), "李四");
    EXPECT_EQ(chat::nameFromTitle("王五等等"), "王五");
    EXPECT_EQ(chat::nameFromTitle("等人"), "");
}

TEST_F(WatcherTest, ShowsAndHidesTheProgramsWindowsByWhatIsInFront)
{
    struct Case {
        const char *what;
        bool phrase;
        char front; // 'o' other, 'm' main, 'p' phrase, 'c' chat, '0' none
        std::vector<std::string> expected;
    };
    const WindowHandle chat = addChat("张三", "TXGuiFoundation");
    const WindowHandle phrase = desktop.addWindow("快捷语句", "customer-notes", {0, 0, 9, 9});
    const auto m = [&](const char *verb) { return line(verb, mainHandle); };
    const auto p = [&](const char *verb) { return line(verb, phrase); };
    const Case cases[] = {
        {"other, no phrase window", false, 'o', {m("hide")}},
        {"other", true, 'o', {m("hide"), p("hide")}},
        {"main, no phrase window", false, 'm', {m("show")}},
        {"main", true, 'm', {m("show"), p("show")}},
        {"phrase", true, 'p', {m("show"), p("show")}},
        {"chat, no phrase window", false, 'c', {m("show")}},
        {"chat", true, 'c', {p("show"), m("show")}},
        {"nothing in front", true, '0', {}},
    };
    for (const Case &c : cases) {
        desktop.clearEvents();
        moves.clear();
        phraseWindow = c.phrase ? phrase : platform::kNoWindow;
        const std::map<char, WindowHandle> fronts{
            {'o', other}, {'m', mainHandle}, {'p', phrase}, {'c', chat}, {'0', 0}};
        desktop.setForeground(fronts.at(c.front));
        watcher().runPass();
        EXPECT_EQ(showHide(), c.expected) << c.what;
        EXPECT_EQ(moves.size(), c.front == 'c' ? 1u : 0u) << c.what;
    }
    EXPECT_EQ(desktop.titlesRead, (std::set<WindowHandle>{other, chat})); // never our own
    // Only the two chat passes printed (the title-sourced name).
    EXPECT_EQ(printed, (std::vector<QString>{QStringLiteral("张三"), QStringLiteral("张三")}));
}

TEST_F(WatcherTest, AnyWindowOfTheProgramsProcessKeepsItsWindowsShown)
{
    watcher(); // started before the phrase window opens
    const WindowHandle phrase = addPhraseWindow();
    platform::FakeWindow box;
    box.title = "客户表格无法打开"; // an alert, say; also the 识别设置 dialog
    box.ownProcess = true;
    const WindowHandle alert = desktop.addWindow(box);
    desktop.setForeground(alert);
    passes(2);
    EXPECT_EQ(showHide(),
              (std::vector<std::string>{line("show", mainHandle), line("show", phrase),
                                        line("show", mainHandle), line("show", phrase)}));
    EXPECT_TRUE(moves.empty());
    EXPECT_EQ(get_hwnd(), platform::kNoWindow); // no chat window for sending

    // Even one titled and classed like a chat window is ours, not a chat to dock to.
    desktop.clearEvents();
    box.title = "张三";
    box.classNames = {"TXGuiFoundation"};
    desktop.setForeground(desktop.addWindow(box));
    passes(1);
    EXPECT_EQ(showHide(),
              (std::vector<std::string>{line("show", mainHandle), line("show", phrase)}));
    EXPECT_TRUE(moves.empty());
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(desktop.titlesRead.empty());

    // Once closed, its handle may go to another program's window, which is foreign.
    desktop.clearEvents();
    desktop.addWindow(platform::FakeWindow{}, alert);
    desktop.setForeground(alert);
    passes(1);
    EXPECT_EQ(showHide(),
              (std::vector<std::string>{line("hide", mainHandle), line("hide", phrase)}));
}

TEST_F(WatcherTest, BeginForgetsThePhraseWindow)
{
    addPhraseWindow();
    watcher();
    EXPECT_EQ(phraseWindow.load(), platform::kNoWindow);
}

TEST_F(WatcherTest, WeChatUnchangedStripIsRecognizedOnce)
{
    const WindowHandle chat = addChat("微信", "WeChatMainWndForPC");
    desktop.setForeground(chat);
    passes(5);

    EXPECT_EQ(get_hwnd(), chat);
    ASSERT_EQ(engine->requests.size(), 1u);
    EXPECT_EQ(names, std::vector<QString>{QStringLiteral("张三")});
    ASSERT_EQ(moves.size(), 5u);
    EXPECT_EQ(moves[0], (Rect{100, 50, 800, 600}));
    // The strip is captured every pass, from the profile's name region.
    const auto captures = desktop.eventLines({FakeCall::Capture});
    ASSERT_EQ(captures.size(), 5u);
    EXPECT_EQ(captures[0], line("capture", chat) + " 329,23 350x30");
    // What was sent is the PNG of the strip, as the capture file holds it.
    QFile file(capturePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), engine->requests[0]);
    const QImage image = QImage::fromData(engine->requests[0], "PNG");
    EXPECT_EQ(image.size(), QSize(350, 30));
    EXPECT_EQ(printed.size(), 1u); // the result, printed once
    EXPECT_TRUE(printed[0].contains(QStringLiteral("张三")));
}

TEST_F(WatcherTest, ChangedStripIsRecognizedAgain)
{
    const WindowHandle chat = addChat("微信", "WeChatMainWndForPC");
    desktop.setForeground(chat);
    engine->answers = {linesResult({QStringLiteral("张三")}),
                       linesResult({QStringLiteral("李四")})};
    passes(2);
    desktop.setClientPixels(chat, filled(800, 600, 0xff102030));
    passes(2);
    EXPECT_EQ(engine->requests.size(), 2u);
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("张三"), QStringLiteral("李四")}));
}

TEST_F(WatcherTest, RequestThatNeverReachedTheRecognizerIsRepeated)
{
    const WindowHandle chat = addChat("钉钉", "StandardFrame_DingTalk");
    desktop.setForeground(chat);
    engine->answers = {NotReached{"no access token"}, NotReached{"network is unreachable"},
                       linesResult({QStringLiteral("王五")})};
    passes(5);
    EXPECT_EQ(engine->requests.size(), 3u);
    EXPECT_EQ(names, std::vector<QString>{QStringLiteral("王五")});
    ASSERT_GE(printed.size(), 2u);
    EXPECT_EQ(printed[0], QStringLiteral("no access token 识图直接报错了"));
    EXPECT_EQ(printed[1], QStringLiteral("network is unreachable 识图直接报错了"));
    EXPECT_EQ(desktop.eventLines({FakeCall::Capture})[0], line("capture", chat) + " 374,37 272x25");
}

// A server may echo the request (token and all) in an answer or in an error.
TEST_F(WatcherTest, PrintedAnswersAndFailuresPassThroughTheRecognizersRedaction)
{
    const WindowHandle chat = addChat("微信", "WeChatMainWndForPC");
    desktop.setForeground(chat);
    QJsonObject echo = linesResult({QStringLiteral("张三")});
    echo.insert(QStringLiteral("echo"), "/ocr/v1/general_basic?access_token=" + engine->secret);
    engine->answers = {NotReached{"refused token " + engine->secret.toStdString()}, echo};
    passes(2);
    ASSERT_EQ(printed.size(), 2u);
    for (const QString &text : printed)
        EXPECT_FALSE(text.contains(engine->secret)) << text.toStdString();
    EXPECT_EQ(printed[0], QStringLiteral("refused token *** 识图直接报错了"));
    EXPECT_TRUE(printed[1].contains(QStringLiteral("张三"))) << printed[1].toStdString();
}

TEST_F(WatcherTest, TitleNameMakesTheNextUnchangedStripRecognizedAgain)
{
    const WindowHandle wechat = addChat("微信", "WeChatMainWndForPC");
    const WindowHandle qq = addChat("李四等3人", "TXGuiFoundation");
    desktop.setForeground(wechat);
    passes(2);
    desktop.setForeground(qq);
    passes(2);
    desktop.setForeground(wechat);
    passes(3);
    EXPECT_EQ(engine->requests.size(), 2u);
    const std::vector<QString> expected{QStringLiteral("张三"), QStringLiteral("李四"),
                                        QStringLiteral("李四"), QStringLiteral("张三")};
    EXPECT_EQ(names, expected);
}

TEST_F(WatcherTest, QqNameComesFromTheTitleEveryPassWithTheAdjustedRectangle)
{
    const WindowHandle qq = addChat("张三等3人", "TXGuiFoundation");
    desktop.setForeground(qq);
    passes(2);
    desktop.setTitle(qq, "");
    passes(2);
    const std::vector<QString> expected{QStringLiteral("张三"), QStringLiteral("张三"), QString(),
                                        QString()};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(printed, expected);
    ASSERT_EQ(moves.size(), 4u);
    EXPECT_EQ(moves[0], (Rect{100, 56, 792, 586}));
    EXPECT_TRUE(engine->requests.empty());
    EXPECT_TRUE(desktop.eventLines({FakeCall::Capture}).empty());
    EXPECT_EQ(get_hwnd(), qq);
}

// A chat window at 125%, 150% or 200% draws its name strip and frame that much larger: the
// capture region and the QQ adjustment grow with it, and at 100% stay the table's numbers.
TEST_F(WatcherTest, ProfilePixelsGrowWithTheChatWindowsScale)
{
    struct Case {
        int dpi;
        const char *wechatStrip, *aliStrip, *dingTalkStrip;
        Rect qqRequest;
    } const cases[] = {
        {96, "329,23 350x30", "161,18 360x45", "374,37 272x25", {100, 56, 792, 586}},
        {120, "411,29 438x38", "201,23 450x56", "468,46 340x31", {100, 58, 790, 582}},
        {144, "494,35 525x45", "242,27 540x68", "561,56 408x38", {100, 59, 788, 579}},
        {192, "658,46 700x60", "322,36 720x90", "748,74 544x50", {100, 62, 784, 572}},
    };
    const Rect at{100, 50, 800, 600};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dpi);
        const WindowHandle chats[] = {addChat("微信", "WeChatMainWndForPC", at, c.dpi),
                                      addChat("张三 - 阿里旺旺", "StandardFrame", at, c.dpi),
                                      addChat("钉钉", "StandardFrame_DingTalk", at, c.dpi)};
        const char *const strips[] = {c.wechatStrip, c.aliStrip, c.dingTalkStrip};
        for (int i = 0; i < 3; ++i) {
            desktop.clearEvents();
            moves.clear();
            desktop.setForeground(chats[i]);
            passes(1);
            EXPECT_EQ(desktop.eventLines({FakeCall::Capture}),
                      std::vector<std::string>{line("capture", chats[i]) + ' ' + strips[i]});
            EXPECT_EQ(moves, std::vector<Rect>{at});
        }
        moves.clear();
        desktop.setForeground(addChat("张三等3人", "TXGuiFoundation", at, c.dpi));
        passes(1);
        EXPECT_EQ(moves, std::vector<Rect>{c.qqRequest});
    }
}

TEST_F(WatcherTest, RecognizedNameIsCleanedUp)
{
    struct Case {
        QString firstLine;
        std::optional<QString> emitted;
    };
    const Case cases[] = {
        {QStringLiteral("[淘宝网会员]"), QString()},
        {QStringLiteral("张三②"), QStringLiteral("张三")},
        {QStringLiteral("李四[宝网会员][宝网会员]"), QStringLiteral("李四")},
        {QStringLiteral("遍宝网会员]量王五"), QStringLiteral("王五")},
        {QStringLiteral("赵六"), QStringLiteral("赵六")},
        {QString(), std::nullopt},
    };
    const WindowHandle chat = addChat("阿里旺旺", "StandardFrame");
    desktop.setForeground(chat);
    std::uint32_t colour = 0xff000000;
    for (const Case &c : cases) {
        names.clear();
        engine->answers = {linesResult({c.firstLine, QStringLiteral("second line")})};
        desktop.setClientPixels(chat, filled(800, 600, ++colour)); // a new strip each case
        watcher().runPass();
        if (c.emitted)
            EXPECT_EQ(names, std::vector<QString>{*c.emitted}) << c.firstLine.toStdString();
        else
            EXPECT_TRUE(names.empty()) << c.firstLine.toStdString();
    }
    EXPECT_EQ(engine->requests.size(), std::size(cases));
}

TEST_F(WatcherTest, ResultWithoutALineIsReportedAndNotRepeated)
{
    const std::pair<const char *, Answer> cases[] = {
        {"no words_result", QJsonObject{{QStringLiteral("error_code"), 110}}},
        {"empty list", linesResult({})},
        {"no result", std::nullopt},
    };
    const WindowHandle chat = addChat("微信", "WeChatMainWndForPC");
    desktop.setForeground(chat);
    std::uint32_t colour = 0xff000000;
    for (const auto &[what, answer] : cases) {
        printed.clear();
        engine->requests.clear();
        engine->answers = {answer};
        desktop.setClientPixels(chat, filled(800, 600, ++colour));
        passes(3);
        EXPECT_EQ(engine->requests.size(), 1u) << what;
        ASSERT_EQ(printed.size(), 2u) << what; // the result, then the error
        EXPECT_TRUE(printed[1].endsWith(QStringLiteral(" 识图直接报错了"))) << what;
    }
    EXPECT_EQ(printed[0], QStringLiteral("null"));
    EXPECT_TRUE(names.empty());
}

TEST_F(WatcherTest, FailedCaptureReadsBackThePreviousFile)
{
    const WindowHandle chat = addChat("微信", "WeChatMainWndForPC");
    desktop.setForeground(chat);
    watcher().runPass();
    // A window too small for the strip gives no capture; the file keeps the last one.
    desktop.setClientPixels(chat, filled(100, 10, 0xff000000));
    passes(2);
    EXPECT_EQ(engine->requests.size(), 1u);
    EXPECT_EQ(desktop.eventLines({FakeCall::Capture}).back(),
              line("capture", chat) + " 329,23 350x30 failed");
}

TEST_F(WatcherTest, UnreadableCaptureFileEndsThePassWithItsError)
{
    capturePath = dir.filePath(QStringLiteral("missing/dqyh.png"));
    const WindowHandle chat = addChat("微信", "WeChatMainWndForPC");
    desktop.setForeground(chat);
    passes(2);
    EXPECT_TRUE(engine->requests.empty());
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_TRUE(printed[0].contains(QStringLiteral("dqyh.png")));
    EXPECT_FALSE(printed[0].contains(QStringLiteral("识图直接报错了")));
    EXPECT_EQ(moves.size(), 2u); // docking went ahead before the capture
}

TEST_F(WatcherTest, WindowClosingDuringThePassIsPrintedAndEndsIt)
{
    const WindowHandle chat = addChat("微信", "WeChatMainWndForPC");
    desktop.setForeground(chat);
    desktop.rectGone = true;
    watcher().runPass();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_FALSE(printed[0].contains(QStringLiteral("识图直接报错了")));
    EXPECT_TRUE(moves.empty());
    EXPECT_TRUE(engine->requests.empty());
    desktop.rectGone = false;
    watcher().runPass(); // the next pass goes on as usual
    EXPECT_EQ(names, std::vector<QString>{QStringLiteral("张三")});
}

std::string stateName(ChatNameState state)
{
    switch (state) {
    case ChatNameState::Reading:
        return "reading";
    case ChatNameState::Named:
        return "named";
    case ChatNameState::Unread:
        return "unread";
    }
    return "?";
}

// Whose conversation the program takes to be in front after each step, and whether the
// last name handed over was read from that very conversation.
TEST_F(WatcherTest, KnowsWhichConversationEachNameWasReadFrom)
{
    const WindowHandle wechat = addChat("微信", "WeChatMainWndForPC");
    const WindowHandle qq = addChat("张三", "TXGuiFoundation");
    const WindowHandle blank = addChat("钉钉", "StandardFrame_DingTalk");
    engine->answers = {linesResult({QStringLiteral("李四")}), linesResult({}),
                       linesResult({QStringLiteral("王五")})};
    struct Step {
        const char *what;
        std::function<void()> act;
        WindowHandle window;
        const char *state;
        bool newSighting;
        bool lastNameFromIt;
    };
    const Step steps[] = {
        {"QQ: the name of the title", [&] { desktop.setForeground(qq); }, qq, "named", true, true},
        {"QQ again: the same conversation", [] {}, qq, "named", false, true},
        {"another application in front changes nothing", [&] { desktop.setForeground(other); }, qq,
         "named", false, true},
        {"WeChat: its strip is read", [&] { desktop.setForeground(wechat); }, wechat, "named", true,
         true},
        {"DingTalk with a blank strip: no name", [&] { desktop.setForeground(blank); }, blank,
         "unread", true, false},
        {"WeChat switched to another conversation",
         [&] {
             desktop.setForeground(wechat);
             desktop.setClientPixels(wechat, filled(800, 600, 0xff203040));
         },
         wechat, "named", true, true},
        {"QQ title changed to another conversation",
         [&] {
             desktop.setForeground(qq);
             desktop.setTitle(qq, "赵六");
         },
         qq, "named", true, true},
        {"QQ with an empty title names no one", [&] { desktop.setTitle(qq, ""); }, qq, "unread",
         true, true},
    };
    std::uint64_t lastNumber = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        watcher().runPass();
        const ChatSighting now = get_chat_sighting();
        EXPECT_EQ(now.window, step.window);
        EXPECT_EQ(stateName(now.state), step.state);
        EXPECT_EQ(now.number != lastNumber, step.newSighting);
        lastNumber = now.number;
        ASSERT_FALSE(origins.empty());
        const bool fromIt =
            origins.back().window == now.window && origins.back().number == now.number;
        EXPECT_EQ(fromIt, step.lastNameFromIt);
        // The owner heard of every change, and only of changes.
        ASSERT_FALSE(sightings.empty());
        EXPECT_EQ(sightings.back().number, now.number);
        EXPECT_EQ(sightings.back().state, now.state);
    }
    EXPECT_EQ(names, (std::vector<QString>{"张三", "张三", "李四", "王五", "赵六", ""}));
    for (std::size_t i = 1; i < sightings.size(); ++i) {
        EXPECT_FALSE(sightings[i].number == sightings[i - 1].number &&
                     sightings[i].state == sightings[i - 1].state)
            << "told twice: " << i;
    }
    // While a strip was being read, the program knew the chat in front but not yet its name.
    ASSERT_EQ(engine->sightingsDuringRequests.size(), 3u);
    for (const ChatSighting &during : engine->sightingsDuringRequests)
        EXPECT_EQ(stateName(during.state), "reading");
    EXPECT_EQ(engine->sightingsDuringRequests[0].window, wechat);
    EXPECT_EQ(engine->sightingsDuringRequests[1].window, blank);
}

TEST_F(WatcherTest, ARecognitionThatFailsLeavesTheChatUnreadUntilARetryNamesIt)
{
    const WindowHandle chat = addChat("微信", "WeChatMainWndForPC");
    desktop.setForeground(chat);
    engine->answers = {NotReached{"network is unreachable"}, linesResult({QStringLiteral("王五")})};
    watcher().runPass();
    const ChatSighting failed = get_chat_sighting();
    EXPECT_EQ(stateName(failed.state), "unread");
    EXPECT_TRUE(names.empty());
    watcher().runPass();
    const ChatSighting named = get_chat_sighting();
    EXPECT_EQ(stateName(named.state), "named");
    EXPECT_EQ(named.number, failed.number) << "the same conversation";
    ASSERT_EQ(origins.size(), 1u);
    EXPECT_EQ(origins[0].number, named.number);
}

TEST_F(WatcherTest, AnotherChatWindowWithTheSameStripBytesIsReadAgain)
{
    // Two WeChat windows whose strips are alike to the byte.
    const WindowHandle first = addChat("微信", "WeChatMainWndForPC");
    const WindowHandle second = addChat("微信", "WeChatMainWndForPC", {200, 80, 800, 600});
    desktop.setForeground(first);
    watcher().runPass();
    desktop.setForeground(second);
    watcher().runPass();
    EXPECT_EQ(engine->requests.size(), 2u);
    EXPECT_EQ(stateName(get_chat_sighting().state), "named");
    EXPECT_EQ(origins.back().window, second);
}

} // namespace

// The sidebar is sent beside a chat window only once a pass has seen where it is: the pass
// that sees it move or come to the front finds the sidebar where it stood, and a strip it
// covers is read by the next pass. Where the sidebar covers the strip for good, that next
// pass reads it all the same.
TEST_F(WatcherTest, AStripTheSidebarCoversWhileTheChatWindowMovesIsReadOnceItStandsStill)
{
    const WindowHandle chat = addChat("微信", "WeChatMainWndForPC");
    desktop.setRect(mainHandle, {500, 40, 228, 538}); // over the strip (329, 23) of the chat
    desktop.setForeground(chat);
    passes(1);
    EXPECT_TRUE(engine->requests.empty()) << "read with the sidebar over it";
    EXPECT_TRUE(desktop.eventLines({FakeCall::Capture}).empty());
    EXPECT_EQ(moves.size(), 1u) << "the sidebar is still sent beside the chat";
    EXPECT_EQ(get_chat_sighting().state, ChatNameState::Reading);

    desktop.setRect(mainHandle, {900, 50, 228, 538}); // docked
    passes(1);
    EXPECT_EQ(names, std::vector<QString>{QStringLiteral("张三")});

    // Moved under the sidebar, which then cannot leave it (no room on either side).
    desktop.setRect(chat, {300, 40, 800, 600});
    desktop.setRect(mainHandle, {600, 40, 228, 538});
    desktop.setClientPixels(chat, filled(800, 600, 0xff102030));
    engine->answers = {linesResult({QStringLiteral("李四")})};
    passes(1);
    EXPECT_EQ(engine->requests.size(), 1u);
    passes(1);
    EXPECT_EQ(engine->requests.size(), 2u) << "standing still, the strip is read";
}
