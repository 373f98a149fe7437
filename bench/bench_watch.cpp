// Foreground watcher costs on the real X11 back end, beside the stand-in chat application.
// Needs an X display with a window manager, for instance:
//   tests/support/x-session.sh build/bench/bench_watch
// Prints:
//   pass_cpu_us       CPU time of one pass with a WeChat window in front whose strip stands
//   idle_cpu_percent  the watcher's process CPU, in percent of one core, at the real 0.3 s period
//   program_idle_cpu_percent  the same for build/customer-notes itself, when it is built
//   switch_p50_ms     from bringing a WeChat window with a new contact to the front until
//   switch_p95_ms     the contact's name is handed on (local recognizer)

#include "codes/watching/foreground_watcher.h"
#include "fake_chat_process.h"
#include "ocr/local_engine.h"
#include "platform/desktop.h"
#include "status/status_qt.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

using namespace std::chrono;

namespace {

const QRect kWeChatNameRegion(329, 23, 350, 30);

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Names handed on by the watcher, with the time each arrived.
class NameLog {
public:
    void add(const QString &name)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        names_.push_back({name, steady_clock::now()});
        changed_.notify_all();
    }
    std::size_t size()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return names_.size();
    }
    // The first name after `count` names, waiting up to `limit` while serving Qt events.
    std::optional<std::pair<QString, steady_clock::time_point>> next(std::size_t count,
                                                                     milliseconds limit)
    {
        const auto deadline = steady_clock::now() + limit;
        while (steady_clock::now() < deadline) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                if (changed_.wait_for(lock, 2ms, [&] { return names_.size() > count; }))
                    return names_[count];
            }
            QApplication::processEvents();
        }
        return std::nullopt;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::pair<QString, steady_clock::time_point>> names_;
};

// Runs the event loop for the span, sleeping while no event comes, as the program does.
void serveEventsFor(milliseconds span)
{
    QEventLoop loop;
    QTimer::singleShot(span, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitForFront(platform::Desktop &desktop, platform::WindowHandle window)
{
    for (int i = 0; i < 400; ++i) {
        if (desktop.foregroundWindow() == window)
            return true;
        serveEventsFor(5ms);
    }
    return false;
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const std::size_t index = std::min(values.size() - 1, std::size_t(p * double(values.size())));
    return values[index];
}

// CPU time of every thread of a process, from the scheduler's nanosecond counters.
double processCpuSeconds(qint64 pid)
{
    double total = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (stat.open(QIODevice::ReadOnly))
            total += stat.readAll().split(' ').value(0).toDouble() / 1e9;
    }
    return total;
}

// The real program beside the WeChat window whose strip stands still, in percent of one core.
std::optional<double> programIdlePercent(platform::Desktop &desktop, FakeChatProcess &wechat,
                                         const QString &workDir)
{
    const QString program = QCoreApplication::applicationDirPath() + "/../customer-notes";
    if (!QFileInfo(program).isExecutable())
        return std::nullopt;
    QProcess notes;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CN_OCR_ENGINE"), QStringLiteral("local"));
    env.insert(QStringLiteral("HOME"), workDir);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), workDir + QStringLiteral("/config"));
    notes.setProcessEnvironment(env);
    notes.setWorkingDirectory(workDir);
    notes.setStandardOutputFile(QProcess::nullDevice());
    notes.setStandardErrorFile(QProcess::nullDevice());
    notes.start(program, QStringList());
    if (!notes.waitForStarted(10000))
        return std::nullopt;
    serveEventsFor(2s); // start-up: the sidebar shows and takes the front
    desktop.bringToFront(wechat.window());
    serveEventsFor(2s); // the model's loading and the one recognition
    if (desktop.foregroundWindow() != wechat.window())
        return std::nullopt;
    const double before = processCpuSeconds(notes.processId());
    const auto wallBefore = steady_clock::now();
    serveEventsFor(20s);
    const double cpu = processCpuSeconds(notes.processId()) - before;
    const double wall = duration<double>(steady_clock::now() - wallBefore).count();
    notes.terminate();
    notes.waitForFinished(5000);
    return 100.0 * cpu / wall;
}

int fail(const QString &why)
{
    std::fprintf(stderr, "bench_watch: %s\n", why.toUtf8().constData());
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return fail(QStringLiteral("needs an X display: tests/support/x-session.sh "
                                   "build/bench/bench_watch"));
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("datas"));
    const QString capturePath = dir.filePath(QStringLiteral("datas/dqyh.png"));

    // The program's local recognizer: PP-OCR, or Tesseract when its model is missing.
    cn::Result<ocr::LoadedEngine> loaded = ocr::loadLocalEngine({});
    if (!loaded)
        return fail(cn::reasonOf(loaded.status()));
    if (!loaded->notice.isEmpty())
        std::fprintf(stderr, "bench_watch: %s\n", loaded->notice.toUtf8().constData());
    std::shared_ptr<ocr::Engine> engine = std::move(loaded->engine);

    FakeChatProcess wechat;
    if (!wechat.start({QStringLiteral("微信"),
                       QStringLiteral("WeChat,WeChatMainWndForPC"),
                       QRect(100, 50, 800, 600),
                       QStringLiteral("张三"),
                       kWeChatNameRegion,
                       {}}))
        return fail(wechat.error());
    FakeChatProcess other;
    if (!other.start({QStringLiteral("记事本"),
                      QStringLiteral("editor,Editor"),
                      QRect(950, 400, 400, 300),
                      {},
                      {},
                      {}}))
        return fail(other.error());

    QMainWindow sidebar;
    sidebar.setWindowTitle(QStringLiteral("客户备注"));
    sidebar.setWindowFlags(Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint);
    sidebar.resize(228, 538);
    sidebar.show();
    std::atomic<platform::WindowHandle> mainWindow{platform::WindowHandle(sidebar.winId())};
    std::atomic<platform::WindowHandle> phraseWindow{platform::kNoWindow};

    platform::Desktop &desktop = platform::systemDesktop();
    desktop.bringToFront(wechat.window());
    if (!waitForFront(desktop, wechat.window()))
        return fail(QStringLiteral("the WeChat window did not come to the front"));

    NameLog names;
    auto makeWatcher = [&] {
        ForegroundWatcher::Outputs outputs{
            [&sidebar](int x, int y, int w, int h) {
                QMetaObject::invokeMethod(&sidebar, [&sidebar, x, y, w, h] {
                    if (sidebar.pos() != QPoint(x + w, y) || sidebar.height() != h - 30)
                        sidebar.setGeometry(x + w, y, sidebar.width(), h - 30);
                });
            },
            // Timed when the GUI thread receives it, as showContact would.
            [&names, &sidebar](const QString &name, const ChatSighting &) {
                QMetaObject::invokeMethod(&sidebar, [&names, name] { names.add(name); });
            },
            {}};
        auto watcher = std::make_shared<ForegroundWatcher>(desktop, engine, mainWindow,
                                                           phraseWindow, capturePath, outputs);
        watcher->begin();
        return watcher;
    };

    // Back-to-back passes over a strip that stands still.
    {
        auto watcher = makeWatcher();
        watcher->runPass(); // the one recognition
        serveEventsFor(200ms);
        const int passes = 1000;
        const double before = processCpuSeconds();
        for (int i = 0; i < passes; ++i)
            watcher->runPass();
        const double perPass = (processCpuSeconds() - before) / passes;
        std::printf("pass_cpu_us %.1f\n", perPass * 1e6);
        std::fflush(stdout);
    }

    // The watcher thread at its real period while the GUI thread serves its signals.
    {
        WatcherThread thread;
        thread.start(makeWatcher());
        serveEventsFor(1s); // past the first pass's recognition
        const auto wallBefore = steady_clock::now();
        const double before = processCpuSeconds();
        serveEventsFor(10s);
        const double cpu = processCpuSeconds() - before;
        const double wall = duration<double>(steady_clock::now() - wallBefore).count();
        thread.stop();
        std::printf("idle_cpu_percent %.3f\n", 100.0 * cpu / wall);
        std::fflush(stdout);
    }
    if (const auto percent = programIdlePercent(desktop, wechat, dir.path())) {
        std::printf("program_idle_cpu_percent %.3f\n", *percent);
        std::fflush(stdout);
    }

    // Switching: another window in front, a new conversation opens in WeChat, WeChat comes
    // to the front at a random moment of the watcher's period.
    {
        const QStringList contacts{QStringLiteral("张三"), QStringLiteral("李四"),
                                   QStringLiteral("王五"), QStringLiteral("赵六"),
                                   QStringLiteral("陈七")};
        WatcherThread thread;
        thread.start(makeWatcher());
        std::mt19937 random(7);
        std::vector<double> latencies;
        int misread = 0;
        const int rounds = 30;
        for (int round = 0; round < rounds; ++round) {
            desktop.bringToFront(other.window());
            waitForFront(desktop, other.window());
            const QString contact = contacts[(round + 1) % contacts.size()];
            wechat.command(QStringLiteral("name ") + contact);
            serveEventsFor(milliseconds(400 + random() % 300));
            const std::size_t seen = names.size();
            const auto start = steady_clock::now();
            desktop.bringToFront(wechat.window());
            const auto shown = names.next(seen, 5s);
            if (!shown)
                return fail(QStringLiteral("no name within 5 s after switching"));
            if (shown->first != contact)
                ++misread;
            latencies.push_back(duration<double, std::milli>(shown->second - start).count());
        }
        thread.stop();
        std::printf("switch_p50_ms %.0f\n", percentile(latencies, 0.50));
        std::printf("switch_p95_ms %.0f\n", percentile(latencies, 0.95));
        std::printf("switch_misread %d\n", misread);
        std::fflush(stdout);
    }
    return 0;
}
