// "发送" on the fake desktop: what reaches the clipboard and the keyboard, in what order
// and with what pauses, and that nothing is typed when the chat window cannot be reached.
#include "codes/common/console.h"
#include "codes/watching/qjbl.h"
#include "phrase_window_fixture.h"

#include <QPushButton>
#include <QTextCodec>
#include <QTimer>

using platform::FakeCall;
using platform::FakeEvent;
using std::chrono::milliseconds;

namespace {

const std::set<FakeCall> keys = {FakeCall::KeyDown, FakeCall::KeyUp};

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
        QTableWidget *notes = ui_main.tabw_main;
        notes->setColumnCount(2);
        notes->setRowCount(2);
        notes->setItem(0, 0, new QTableWidgetItem("姓"));
        notes->setItem(0, 1, new QTableWidgetItem("张"));
        notes->setItem(1, 0, new QTableWidgetItem("职位"));
        notes->setItem(1, 1, new QTableWidgetItem("主任"));
        putFile(phrasePath, QTextCodec::codecForLocale()->fromUnicode(
                                QStringLiteral("[姓]总\r\n您好![姓][职位]\r\n")));
        setPrintSink([this](const QString &line) { printed << line; });
    }
    ~SendingTest() override
    {
        setPrintSink({});
        set_hwnd(platform::kNoWindow);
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
    } cases[] = {
        {"no chat window found yet", [] { set_hwnd(platform::kNoWindow); }, {}},
        {"bringing it to the front refused",
         [&] { desktop.setRefuseBringToFront(true); },
         {"clipboard set 张总", "front 1 failed"}},
        {"the user keeps holding a modifier",
         [&] { desktop.setUserHoldsModifiers(true); },
         {"clipboard set 张总", "front 1"}},
        {"chat window closed", [&] { desktop.closeWindow(chat); }, {}}, // last: not undone
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.situation);
        auto kjy = open();
        kjy->ui->cb_enter->click();
        c.arrange();
        desktop.clearEvents();

        pressSend(*kjy, 0);

        EXPECT_EQ(desktop.eventLines(), c.events);
        EXPECT_TRUE(notice(*kjy).startsWith("没有发送")) << notice(*kjy).toStdString();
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
