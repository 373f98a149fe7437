// The watcher thread: it repeats passes, and stopping it never waits on a slow recognizer.

#include "codes/common/console.h"
#include "codes/watching/foreground_watcher.h"
#include "codes/watching/qjbl.h"
#include "platform/fake/fake_desktop.h"

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using platform::FakeCall;
using platform::FakeEvent;
using platform::WindowHandle;

namespace {

// Holds whoever passes it until the test releases it.
class Gate {
public:
    void pass()
    {
        std::unique_lock<std::mutex> lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [this] { return released; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }
    bool waitEntered()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, 10s, [this] { return entered; });
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
};

// Answers only once the test releases it.
class BlockingEngine : public ocr::Engine, public Gate {
public:
    cn::Result<ocr::Reading> get_text(const QByteArray &) override
    {
        pass();
        QJsonArray lines{QJsonObject{{QStringLiteral("words"), QStringLiteral("张三")}}};
        return ocr::Reading(QJsonObject{{QStringLiteral("words_result"), lines}});
    }
};

// A title query that hangs until released, as one sent to a window whose thread waits.
class BlockingTitleDesktop : public platform::FakeDesktop, public Gate {
public:
    std::string windowTitle(WindowHandle window) override
    {
        pass();
        return FakeDesktop::windowTitle(window);
    }
};

template <class Desktop = platform::FakeDesktop> struct ThreadFixture {
    explicit ThreadFixture(const std::string &chatTitle = "微信",
                           const std::string &chatClass = "WeChatMainWndForPC")
    {
        QDir(dir.path()).mkpath(QStringLiteral("datas"));
        mainWindow = desktop.addWindow("客户备注", "customer-notes", {0, 0, 228, 538});
        platform::FakeWindow chat;
        chat.title = chatTitle;
        chat.classNames = {chatClass};
        chat.rect = {100, 50, 800, 600};
        chat.client.width = 800;
        chat.client.height = 600;
        chat.client.pixels.assign(800 * 600, 0xffffffff);
        desktop.setForeground(desktop.addWindow(chat));
    }
    std::shared_ptr<ForegroundWatcher> makeWatcher(std::shared_ptr<ocr::Engine> engine)
    {
        ForegroundWatcher::Outputs outputs{
            [this](int, int, int, int) { ++moves; },
            [this](const QString &, const ChatSighting &) { ++names; },
            {}};
        return std::make_shared<ForegroundWatcher>(
            desktop, std::move(engine), mainWindow, phraseWindow,
            dir.filePath(QStringLiteral("datas/dqyh.png")), outputs);
    }

    QTemporaryDir dir;
    Desktop desktop;
    std::atomic<WindowHandle> mainWindow{0};
    std::atomic<WindowHandle> phraseWindow{0};
    std::atomic<int> moves{0};
    std::atomic<int> names{0};
};

// Waits until the detached thread has let go of its watcher.
bool released(const std::weak_ptr<ForegroundWatcher> &watcher)
{
    for (int i = 0; i < 1000 && !watcher.expired(); ++i)
        std::this_thread::sleep_for(10ms);
    return watcher.expired();
}

TEST(WatcherThread, RepeatsPassesUntilStopped)
{
    ThreadFixture<> f;
    auto engine = std::make_shared<BlockingEngine>();
    engine->release();
    WatcherThread thread;
    thread.start(f.makeWatcher(engine), 10ms);
    EXPECT_TRUE(f.desktop.waitForEvents(
        [](const std::vector<FakeEvent> &events) {
            return std::count_if(events.begin(), events.end(),
                                 [](const FakeEvent &e) { return e.call == FakeCall::Show; }) >= 3;
        },
        10s));
    thread.stop();
    EXPECT_FALSE(thread.running());
    EXPECT_EQ(f.names.load(), 1); // an unchanged strip is recognized once
}

TEST(WatcherThread, StopDoesNotWaitForARecognitionInFlight)
{
    setPrintSink([](const QString &) {});
    ThreadFixture<> f;
    auto engine = std::make_shared<BlockingEngine>();
    std::weak_ptr<ForegroundWatcher> watcher;
    {
        auto owned = f.makeWatcher(engine);
        watcher = owned;
        WatcherThread thread;
        thread.start(std::move(owned), 10ms);
        ASSERT_TRUE(engine->waitEntered());
        thread.stop(50ms); // returns although the recognizer still holds the pass
        EXPECT_FALSE(thread.running());
    }
    EXPECT_FALSE(watcher.expired()); // the detached pass still owns its watcher
    engine->release();
    EXPECT_TRUE(released(watcher));
    EXPECT_EQ(f.names.load(), 0); // a cancelled pass hands nothing on
    setPrintSink({});
}

TEST(WatcherThread, APassHeldInADesktopCallPastStopTouchesNothingAfterwards)
{
    setPrintSink([](const QString &) {});
    // QQ takes the name from the title, so the held pass would go on to dock and name.
    ThreadFixture<BlockingTitleDesktop> f("张三", "TXGuiFoundation");
    set_hwnd(platform::kNoWindow);
    std::weak_ptr<ForegroundWatcher> watcher;
    {
        auto owned = f.makeWatcher(std::make_shared<BlockingEngine>());
        watcher = owned;
        WatcherThread thread;
        thread.start(std::move(owned), 10ms);
        ASSERT_TRUE(f.desktop.waitEntered());
        thread.stop(50ms);
    }
    f.desktop.clearEvents();
    f.desktop.release();
    EXPECT_TRUE(released(watcher));
    EXPECT_EQ(f.desktop.eventLines({FakeCall::Show, FakeCall::Hide}), std::vector<std::string>{});
    EXPECT_EQ(f.moves.load(), 0);
    EXPECT_EQ(f.names.load(), 0);
    EXPECT_EQ(get_hwnd(), platform::kNoWindow);
    setPrintSink({});
}

} // namespace
