// The real program under Xvfb + openbox: it starts in a working directory holding a
// workbook, shows "客户备注" parked at the right edge of the screen, and ends with exit code
// 0 when the window manager closes its window. On an X server of its own that then shuts
// down, it ends without aborting.

#include "private_x_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

// Last: Xlib's macros (None, Bool, ...) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

bool waitFor(const std::function<bool()> &done, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QThread::msleep(50);
    }
    return true;
}

// Just enough of EWMH to find a top-level window by its title and ask the window manager to
// close it, as its close button would.
class XSession {
public:
    explicit XSession(const char *name = nullptr) : display(XOpenDisplay(name)) {}
    ~XSession()
    {
        if (display)
            XCloseDisplay(display);
    }
    bool open() const { return display != nullptr; }
    int screenWidth() const { return DisplayWidth(display, DefaultScreen(display)); }

    std::optional<Window> findWindow(const std::string &title)
    {
        for (Window window : longs<Window>(root(), atom("_NET_CLIENT_LIST"), XA_WINDOW)) {
            if (text(window, atom("_NET_WM_NAME"), atom("UTF8_STRING")) == title)
                return window;
        }
        return std::nullopt;
    }

    // The outer rectangle's left and top edges: the client's position less the frame.
    std::pair<int, int> frameTopLeft(Window window)
    {
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(display, window, root(), 0, 0, &x, &y, &child);
        const auto extents = longs<long>(window, atom("_NET_FRAME_EXTENTS"), XA_CARDINAL);
        if (extents.size() == 4) {
            x -= int(extents[0]);
            y -= int(extents[2]);
        }
        return {x, y};
    }

    int frameWidth(Window window)
    {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes))
            return 0;
        const auto extents = longs<long>(window, atom("_NET_FRAME_EXTENTS"), XA_CARDINAL);
        return attributes.width + (extents.size() == 4 ? int(extents[0] + extents[1]) : 0);
    }

    bool isAbove(Window window)
    {
        for (Atom state : longs<Atom>(window, atom("_NET_WM_STATE"), XA_ATOM)) {
            if (state == atom("_NET_WM_STATE_ABOVE"))
                return true;
        }
        return false;
    }

    // A top-level window without a window manager: a child of the root.
    bool hasTopLevel(const std::string &title)
    {
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
            return false;
        bool found = false;
        for (unsigned i = 0; i < count && !found; ++i)
            found = text(children[i], atom("_NET_WM_NAME"), atom("UTF8_STRING")) == title;
        XFree(children);
        return found;
    }

    void requestClose(Window window)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = atom("_NET_CLOSE_WINDOW");
        event.xclient.format = 32;
        event.xclient.data.l[0] = CurrentTime;
        event.xclient.data.l[1] = 2; // from a pager or taskbar: the user
        XSendEvent(display, root(), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
        XFlush(display);
    }

private:
    Window root() const { return DefaultRootWindow(display); }
    Atom atom(const char *name) { return XInternAtom(display, name, False); }

    struct Property {
        int format = 0;
        unsigned long count = 0;
        std::unique_ptr<unsigned char, int (*)(void *)> data{nullptr, XFree};
    };

    Property property(Window window, Atom name, Atom type)
    {
        Property p;
        Atom actualType;
        unsigned long after;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(display, window, name, 0, 4096, False, type, &actualType, &p.format,
                               &p.count, &after, &data) == Success)
            p.data.reset(data);
        return p;
    }

    template <typename T> std::vector<T> longs(Window window, Atom name, Atom type)
    {
        const Property p = property(window, name, type);
        std::vector<T> result;
        if (p.data && p.format == 32) {
            const auto *values = reinterpret_cast<const unsigned long *>(p.data.get());
            result.assign(values, values + p.count);
        }
        return result;
    }

    std::string text(Window window, Atom name, Atom type)
    {
        const Property p = property(window, name, type);
        if (!p.data || p.format != 8)
            return {};
        return std::string(reinterpret_cast<const char *>(p.data.get()), p.count);
    }

    Display *display;
};

// A working directory with the test workbook and the shipped style sheet and icon.
void layOut(const QTemporaryDir &dir)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("datas")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("qss")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(CN_TEST_DATA_DIR "/contacts.xlsx"),
                            dir.filePath(QStringLiteral("datas/客户信息.xlsx"))));
    for (const char *shipped : {"qss/main.qss", "logo.ico"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(CN_RESOURCES "/") + shipped,
                                dir.filePath(QString::fromUtf8(shipped))));
}

} // namespace

TEST(ProgramStart, ShowsTheSidebarAtTheRightEdgeAndExitsZeroWhenClosed)
{
    QTemporaryDir dir;
    ASSERT_NO_FATAL_FAILURE(layOut(dir));

    XSession x;
    ASSERT_TRUE(x.open());
    QProcess program;
    program.setWorkingDirectory(dir.path());
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(CN_PROGRAM), QStringList());
    ASSERT_TRUE(program.waitForStarted(10000));

    std::optional<Window> window;
    ASSERT_TRUE(waitFor([&] { return (window = x.findWindow("客户备注")).has_value(); }, 15000))
        << "no window 客户备注";
    // Parked at the right edge: the program asks for 2 pixels on screen; openbox insists on
    // a tenth of the frame's width.
    const int width = x.screenWidth();
    const auto parked = [&] {
        const auto [left, top] = x.frameTopLeft(*window);
        const int mostOnScreen = std::max(2, x.frameWidth(*window) / 10);
        return top == 0 && left >= width - mostOnScreen - 1 && left <= width - 2;
    };
    EXPECT_TRUE(waitFor(parked, 5000))
        << "frame at " << x.frameTopLeft(*window).first << "," << x.frameTopLeft(*window).second
        << " on a screen " << width << " wide";
    EXPECT_TRUE(x.isAbove(*window));

    x.requestClose(*window);
    ASSERT_TRUE(program.waitForFinished(10000)) << "still running after the close";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

TEST(ProgramStart, EndsWithoutAbortingWhenTheXServerShutsDown)
{
    QTemporaryDir dir;
    ASSERT_NO_FATAL_FAILURE(layOut(dir));
    PrivateXServer server;
    ASSERT_TRUE(server.start()) << server.error();
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromStdString(server.display()));
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(dir.path());
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(CN_PROGRAM), QStringList());
    ASSERT_TRUE(program.waitForStarted(10000));
    {
        XSession x(server.display().c_str()); // closed before the server goes
        ASSERT_TRUE(x.open());
        ASSERT_TRUE(waitFor([&] { return x.hasTopLevel("客户备注"); }, 15000))
            << "no window 客户备注";
    }

    server.stop();
    ASSERT_TRUE(program.waitForFinished(10000)) << "still running after the server went";
    const QString output = QString::fromUtf8(program.readAll());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("terminate called"))) << output.toStdString();
}

namespace {

// The program started in `dir`, its printed lines kept.
std::unique_ptr<QProcess> startIn(const QTemporaryDir &dir)
{
    auto program = std::make_unique<QProcess>();
    program->setWorkingDirectory(dir.path());
    program->setProcessChannelMode(QProcess::ForwardedErrorChannel); // Qt's own warnings
    program->start(QStringLiteral(CN_PROGRAM), QStringList());
    program->waitForStarted(10000);
    return program;
}

bool waitForOutput(QProcess &program, QString &output, const QString &text, int milliseconds)
{
    return waitFor(
        [&] {
            program.waitForReadyRead(50);
            output += QString::fromUtf8(program.readAll());
            return output.contains(text);
        },
        milliseconds);
}

} // namespace

TEST(ProgramStart, ASecondStartShowsTheRunningCopyAndEndsWhileAnotherFolderRunsBeside)
{
    QTemporaryDir dir, otherDir;
    ASSERT_NO_FATAL_FAILURE(layOut(dir));
    ASSERT_NO_FATAL_FAILURE(layOut(otherDir));
    XSession x;
    ASSERT_TRUE(x.open());
    const std::unique_ptr<QProcess> first = startIn(dir);
    std::optional<Window> window;
    ASSERT_TRUE(waitFor([&] { return (window = x.findWindow("客户备注")).has_value(); }, 15000));

    const std::unique_ptr<QProcess> second = startIn(dir);
    ASSERT_TRUE(second->waitForFinished(15000)) << "the second copy kept running";
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    const QStringList said = QString::fromUtf8(second->readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(said.size(), 1) << said.join('\n').toStdString();
    EXPECT_TRUE(said[0].startsWith(QStringLiteral("客户备注已在运行：已让它显示")))
        << said[0].toStdString();
    QString firstOutput;
    EXPECT_TRUE(waitForOutput(*first, firstOutput, QStringLiteral("客户备注已在运行"), 5000))
        << firstOutput.toStdString();

    // Another data folder is another copy, which runs on.
    const std::unique_ptr<QProcess> beside = startIn(otherDir);
    EXPECT_FALSE(beside->waitForFinished(4000)) << beside->readAll().toStdString();
    EXPECT_EQ(first->state(), QProcess::Running);
    for (QProcess *running : {first.get(), beside.get()}) {
        running->terminate();
        running->waitForFinished(10000);
    }
}
