// "发送" on the fake desktop: what reaches the clipboard and the keyboard, in what order
// and with what pauses, and that nothing is typed when the chat window cannot be reached.
#include "codes/common/console.h"
#include "codes/watching/foreground_watcher.h"
#include "codes/watching/qjbl.h"
#include "phrase_window_fixture.h"

#include <QImage>
#include <QJsonArray>
#include <QPushButton>
#include <QTextCodec>
#include <QTimer>

using platform::FakeCall;
using platform::FakeEvent;
using std::chrono::milliseconds;

namespace {

const std::set<FakeCall> keys = {FakeCall::KeyDown, FakeCall::KeyUp};

platform::PixelBuffer filled(int width, int height, std::uint32_t colour)
{
    platform::PixelBuffer buffer;
    buffer.width = width;
    buffer.height = height;
    buffer.pixels.assign(std::size_t(width) * height, colour);
    return buffer;
}

// Reads the name a strip stands for from its colour, as a recognizer reads the name drawn
// there; a colour it does not know is a blank strip.
class StripReader : public ocr::Engine {
public:
    std::map<QRgb, QString> names;
    std::function<void()> whileReading; // the user's doing while the request is out

    cn::Result<ocr::Reading> get_text(const QByteArray &png) override
    {
        if (whileReading)
            whileReading();
        const auto name = names.find(QImage::fromData(png, "PNG").pixel(0, 0));
        QJsonArray lines;
        if (name != names.end())
            lines.append(QJsonObject{{QStringLiteral("words"), name->second}});
        return ocr::Reading(QJsonObject{{QStringLiteral("words_result"), lines}});
    }
};

milliseconds between(std::chrono::steady_clock::time_point earlier,
                     std::chrono::steady_clock::time_point later)
{
    return std::chrono::duration_cast<milliseconds>(later - earlier);
}

} // namespace

class SendingTest : public PhraseWindowTest {
protected:
    SendingTest()
    {
        chat = desktop.addWindow("微信", "WeChatMainWndForPC", {100, 50, 800, 600});
        set_hwnd(chat);
        // The notes table's contact was read from this chat.
        shownOrigin = {chat, ChatSighting::nextNumber(), ChatNameState::Named};
        set_chat_sighting(shownOrigin);
        shownNotes = {{QStringLiteral("姓"), QStringLiteral("张")},
                      {QStringLiteral("职位"), QStringLiteral("主任")}};
        putFile(phrasePath, QTextCodec::codecForLocale()->fromUnicode(
                                QStringLiteral("[姓]总\r\n您好![姓][职位]\r\n")));
        setPrintSink([this](const QString &line) { printed << line; });
    }
    ~SendingTest() override
    {
        setPrintSink({});
        set_hwnd(platform::kNoWindow);
        set_chat_sighting({});
    }

    static void pressSend(Init_ui_kjy &kjy, int row)
    {
        auto *button = qobject_cast<QPushButton *>(kjy.ui->tabw_kjy->cellWidget(row, 1));
        ASSERT_TRUE(button);
        button->click();
    }

    platform::WindowHandle chat;
    QStringList printed;
};

TEST_F(SendingTest, PastesTheFilledPhraseIntoTheChatThenPressesTheChosenKey)
{
    const struct {
        const char *mode;
        std::vector<std::string> sendKeys;
    } cases[] = {
        {"none", {}},
        {"Enter键", {"key down 13", "key up 13"}},
        {"Ctrl+Enter键", {"key down 17", "key down 13", "key up 13", "key up 17"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        QFile::remove(settingsPath);
        auto kjy = open();
        if (kjy->ui->cb_enter->text() == c.mode)
            kjy->ui->cb_enter->click();
        if (kjy->ui->cb_ctrl_enter->text() == c.mode)
            kjy->ui->cb_ctrl_enter->click();
        desktop.clearEvents();
        printed.clear();

        pressSend(*kjy, 1);

        std::vector<std::string> expected = {"clipboard set 您好!张主任",
                                             "front 1",
                                             "key down 17",
                                             "key down 86",
                                             "key up 86",
                                             "key up 17"};
        expected.insert(expected.end(), c.sendKeys.begin(), c.sendKeys.end());
        EXPECT_EQ(desktop.eventLines(), expected);
        EXPECT_EQ(printed, QStringList{QString::number(chat)});
        EXPECT_EQ(desktop.clipboardContents(), "您好!张主任") << "the clipboard keeps it";
        EXPECT_EQ(notice(*kjy), "");

        const std::vector<FakeEvent> events = desktop.events();
        ASSERT_EQ(events.size(), expected.size());
        EXPECT_GE(between(events[3].time, events[4].time), milliseconds(20)) << "V held 0.02 s";
        if (!c.sendKeys.empty()) {
            EXPECT_GE(between(events[5].time, events[6].time), milliseconds(100))
                << "0.1 s after paste";
        }
    }
}

TEST_F(SendingTest, TypesNothingWhenTheChatWindowCannotBeReached)
{
    const struct {
        const char *situation;
        std::function<void()> arrange;
        std::vector<std::string> events;
        const char *printedReason; // the desktop's refusal, printed after the notice
    } cases[] = {
        {"no chat window found yet", [] { set_hwnd(platform::kNoWindow); }, {}, nullptr},
        {"bringing it to the front refused",
         [&] { desktop.setRefuseBringToFront(true); },
         {"clipboard set 张总", "front 1 failed"},
         "the window was not brought to the front"},
        {"the user keeps holding a modifier",
         [&] { desktop.setUserHoldsModifiers(true); },
         {"clipboard set 张总", "front 1"},
         nullptr},
        {"chat window closed", [&] { desktop.closeWindow(chat); }, {}, nullptr}, // last
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.situation);
        auto kjy = open();
        kjy->ui->cb_enter->click();
        c.arrange();
        desktop.clearEvents();
        printed.clear();

        pressSend(*kjy, 0);

        EXPECT_EQ(desktop.eventLines(), c.events);
        EXPECT_TRUE(notice(*kjy).startsWith("没有发送")) << notice(*kjy).toStdString();
        // The chat handle, the notice, then the desktop's reason where it gave one.
        ASSERT_EQ(printed.size(), c.printedReason ? 3 : 2) << printed.join('|').toStdString();
        if (c.printedReason) {
            EXPECT_TRUE(printed[2].contains(c.printedReason)) << printed[2].toStdString();
        }
        set_hwnd(chat);
        desktop.setRefuseBringToFront(false);
        desktop.setUserHoldsModifiers(false);
    }
}

TEST_F(SendingTest, WaitsForTheUserToLetGoOfModifiersBeforePasting)
{
    auto kjy = open();
    desktop.setUserHoldsModifiers(true);
    std::chrono::steady_clock::time_point released;
    QTimer::singleShot(200, [&] {
        released = std::chrono::steady_clock::now();
        desktop.setUserHoldsModifiers(false);
    });

    pressSend(*kjy, 0);

    EXPECT_EQ(desktop.eventLines(keys),
              (std::vector<std::string>{"key down 17", "key down 86", "key up 86", "key up 17"}));
    const std::vector<FakeEvent> events = desktop.events();
    const auto ctrlDown = std::find_if(events.begin(), events.end(), [](const FakeEvent &e) {
        return e.call == FakeCall::KeyDown;
    });
    ASSERT_NE(ctrlDown, events.end());
    EXPECT_GE(between(released, ctrlDown->time), milliseconds(0));
    EXPECT_EQ(notice(*kjy), "");
}

TEST_F(SendingTest, NoSendKeyWhenTheChatLeftTheFrontAfterThePaste)
{
    const platform::WindowHandle other = desktop.addWindow("记事本", "Notepad", {0, 0, 300, 200});
    // The user switches windows during the pause between the paste and the send key.
    auto kjy = open(nullptr, [&](std::chrono::milliseconds duration) {
        if (duration == milliseconds(100))
            desktop.setForeground(other);
        pauseKeepingEventsFlowing(duration);
    });
    kjy->ui->cb_enter->click();
    desktop.clearEvents();

    pressSend(*kjy, 0);

    EXPECT_EQ(desktop.eventLines(keys),
              (std::vector<std::string>{"key down 17", "key down 86", "key up 86", "key up 17"}));
    EXPECT_TRUE(notice(*kjy).startsWith("已粘贴,没有发送")) << notice(*kjy).toStdString();
}

TEST_F(SendingTest, RowsWithoutPhraseTextSendAsTheyStand)
{
    auto kjy = open();
    kjy->ui->cb_enter->click();
    kjy->ui->bt_addLine->click(); // row 3, never typed into
    desktop.clearEvents();

    pressSend(*kjy, 3);
    EXPECT_EQ(desktop.eventLines(), std::vector<std::string>{})
        << "a row never filled sends nothing";

    pressSend(*kjy, 2); // the file's empty last line
    EXPECT_EQ(desktop.eventLines(),
              (std::vector<std::string>{"clipboard set ", "front 1", "key down 17", "key down 86",
                                        "key up 86", "key up 17", "key down 13", "key up 13"}));
}

// The real watcher on the fake desktop tells the phrase window whose conversation is in
// front; "发送" on a phrase with placeholders pastes only into the conversation the shown
// contact was read from.
TEST_F(SendingTest, FilledPhrasesGoOnlyIntoTheConversationTheShownContactWasReadFrom)
{
    putFile(phrasePath, "[姓]总\r\n在吗");
    const platform::WindowHandle qq =
        desktop.addWindow("张三", "TXGuiFoundation", {0, 0, 800, 600});
    const auto addOcrChat = [&](const std::string &title, const std::string &className,
                                QRgb strip) {
        platform::FakeWindow window;
        window.title = title;
        window.classNames = {className};
        window.rect = {100, 50, 800, 600};
        window.client = filled(800, 600, strip);
        return desktop.addWindow(window);
    };
    const platform::WindowHandle wechat = addOcrChat("微信", "WeChatMainWndForPC", 0xff101010);
    const platform::WindowHandle group = addOcrChat("钉钉", "StandardFrame_DingTalk", 0xffffffff);
    auto reader = std::make_shared<StripReader>();
    reader->names = {{0xff101010, QStringLiteral("李四")}};

    // What showContact does with a name: the contact's values, and where they came from.
    const std::map<QString, QString> surnames = {{"张三", "张"}, {"李四", "李"}};
    bool namesReachTheTable = true;
    std::atomic<platform::WindowHandle> mainHandle{platform::kNoWindow}, phraseHandle{0};
    ForegroundWatcher watcher(desktop, reader, mainHandle, phraseHandle,
                              QStringLiteral("datas/dqyh.png"),
                              {[](int, int, int, int) {},
                               [&](const QString &name, const ChatSighting &origin) {
                                   if (!namesReachTheTable)
                                       return;
                                   shownNotes[0].value = surnames.at(name);
                                   shownOrigin = origin;
                               },
                               {}});
    watcher.begin();
    auto kjy = open();
    set_hwnd(platform::kNoWindow);
    set_chat_sighting({});

    const struct {
        const char *what;
        platform::WindowHandle front;
        int row;
        std::function<void()> arrange;
        std::vector<std::string> sent;
        QString notice;
    } cases[] = {
        {"WeChat, its name read and shown", wechat, 0, [] {}, {"clipboard set 李总"}, ""},
        {"QQ, the name of its title", qq, 0, [] {}, {"clipboard set 张总"}, ""},
        {"WeChat while its name is being read",
         wechat,
         0,
         [&] { reader->whileReading = [&] { pressSend(*kjy, 0); }; },
         {},
         "没有发送: 正在识别当前聊天对象"},
        {"QQ, its name read but not yet in the table",
         qq,
         0,
         [&] { namesReachTheTable = false; },
         {},
         "没有发送: 正在识别当前聊天对象"},
        {"a group chat whose strip reads as nothing",
         group,
         0,
         [] {},
         {},
         "没有发送: 当前聊天对象未识别"},
        {"no placeholders: into the group chat all the same",
         group,
         1,
         [] {},
         {"clipboard set 在吗"},
         ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (auto *shown = kjy->window->findChild<QLabel *>(QStringLiteral("noteOverlay")))
            shown->hide(); // the last case's remark
        c.arrange();
        desktop.setForeground(c.front);
        desktop.clearEvents();
        watcher.runPass();
        if (!reader->whileReading)
            pressSend(*kjy, c.row);
        reader->whileReading = {};
        namesReachTheTable = true;
        // The clipboard, then the chat to the front and Ctrl+V into it.
        std::vector<std::string> expected = c.sent;
        if (!c.sent.empty())
            expected.push_back("front " + std::to_string(c.front));
        EXPECT_EQ(desktop.eventLines({FakeCall::SetClipboard, FakeCall::BringToFront}), expected);
        EXPECT_EQ(notice(*kjy), c.notice);
    }
}
