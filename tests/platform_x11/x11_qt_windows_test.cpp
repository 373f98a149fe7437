// The program hides, shows and places its own toolkit windows through the back end, by
// native handle and from another thread; the toolkit must stay in step with it.
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include "fake_chat_process.h"
#include "platform/x11/x11_desktop.h"
#include "test_window.h" // Xlib last: its macros clash with other headers

#include <thread>

using namespace platform;

namespace {

// Like eventually(), but keeps this (the GUI) thread's event loop running meanwhile.
bool eventuallyServing(const std::function<bool()> &done)
{
    return eventually([&] {
        QApplication::processEvents();
        return done();
    });
}

Status onOtherThread(const std::function<Status()> &call)
{
    Status result;
    std::thread([&] { result = call(); }).join();
    return result;
}

bool staysOnTop(WindowHandle handle)
{
    Display *d = XOpenDisplay(nullptr);
    const auto states = netWmState(d, Window(handle));
    const bool above = std::find(states.begin(), states.end(),
                                 XInternAtom(d, "_NET_WM_STATE_ABOVE", False)) != states.end();
    XCloseDisplay(d);
    return above;
}

Rect rectOf(const QRect &r)
{
    return {r.x(), r.y(), r.width(), r.height()};
}

} // namespace

class X11QtWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        widget.setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
        widget.setWindowTitle(QString::fromUtf8("客户备注"));
        widget.setStyleSheet("background: #3366cc;");
        widget.setGeometry(500, 300, 260, 400);
        widget.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
        handle = WindowHandle(widget.winId());
        ASSERT_TRUE(eventuallyServing([&] { return staysOnTop(handle); }));
    }

    x11::X11Desktop desktop;
    QWidget widget;
    WindowHandle handle = kNoWindow;
};

TEST_F(X11QtWindows, HidingAndShowingFromAnotherThreadIsUndoneCleanly)
{
    ASSERT_TRUE(cameToFront(desktop, handle));
    EXPECT_TRUE(eventuallyServing([&] { return QApplication::activeWindow() == &widget; }));
    const QRect frame = widget.frameGeometry();
    EXPECT_EQ(desktop.windowRect(handle), rectOf(frame));

    ASSERT_TRUE(onOtherThread([&] { return desktop.hideWindow(handle); }));
    EXPECT_TRUE(eventuallyServing([&] { return !widget.windowHandle()->isExposed(); }));
    EXPECT_NE(desktop.foregroundWindow(), handle);

    ASSERT_TRUE(onOtherThread([&] { return desktop.showWindow(handle); }));
    EXPECT_TRUE(eventuallyServing([&] { return widget.windowHandle()->isExposed(); }));
    EXPECT_TRUE(eventuallyServing([&] { return widget.frameGeometry() == frame; }))
        << widget.frameGeometry().x() << "," << widget.frameGeometry().y();
    EXPECT_TRUE(staysOnTop(handle));
    EXPECT_TRUE(widget.isVisible());
    EXPECT_FALSE(widget.isMinimized());
    // It can be brought to the front again and still paints.
    ASSERT_TRUE(cameToFront(desktop, handle));
    std::optional<PixelBuffer> shot;
    EXPECT_TRUE(eventuallyServing([&] {
        shot = desktop.captureClientRegion(handle, {10, 10, 4, 4});
        return shot && shot->at(3, 3) == 0xff3366cc;
    }));
}

TEST_F(X11QtWindows, ShowingBesideTheChatWindowLeavesItInFront)
{
    TestWindowSpec spec;
    spec.title = "微信";
    spec.className = "WeChatMainWndForPC";
    TestWindow chat(spec);
    ASSERT_TRUE(chat.waitManaged());
    ASSERT_TRUE(onOtherThread([&] { return desktop.hideWindow(handle); }));
    ASSERT_TRUE(cameToFront(desktop, chat.handle()));

    ASSERT_TRUE(onOtherThread([&] { return desktop.showWindow(handle); }));
    ASSERT_TRUE(eventuallyServing([&] { return widget.windowHandle()->isExposed(); }));
    // Give the window manager time to (wrongly) hand the focus over before looking.
    QTest::qWait(200);
    EXPECT_EQ(desktop.foregroundWindow(), chat.handle());
    EXPECT_NE(QApplication::activeWindow(), &widget);
}

TEST_F(X11QtWindows, TopmostPlacementAgreesWithTheToolkitsFrameGeometry)
{
    const Rect outer{820, 120, 300, 520};
    ASSERT_TRUE(onOtherThread([&] { return desktop.placeTopmost(handle, outer); }));
    EXPECT_TRUE(eventuallyServing([&] { return rectOf(widget.frameGeometry()) == outer; }))
        << widget.frameGeometry().x() << "," << widget.frameGeometry().y() << " "
        << widget.frameGeometry().width() << "x" << widget.frameGeometry().height();
    EXPECT_EQ(desktop.windowRect(handle), outer);
    EXPECT_TRUE(staysOnTop(handle));

    // Placing a hidden window shows it there.
    ASSERT_TRUE(onOtherThread([&] { return desktop.hideWindow(handle); }));
    ASSERT_TRUE(eventuallyServing([&] { return !widget.windowHandle()->isExposed(); }));
    const Rect again{700, 200, 280, 480};
    ASSERT_TRUE(onOtherThread([&] { return desktop.placeTopmost(handle, again); }));
    EXPECT_TRUE(eventuallyServing([&] {
        return widget.windowHandle()->isExposed() && rectOf(widget.frameGeometry()) == again;
    }));
    EXPECT_TRUE(staysOnTop(handle));
}

TEST_F(X11QtWindows, EveryToolkitWindowOfThisProcessIsItsOwnAndNoOtherProcesssIs)
{
    // A message box over the window, as an alert opens it: a top-level window of its own.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("客户表格无法打开"), QStringLiteral("…"),
                    QMessageBox::Ok, &widget);
    box.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    const WindowHandle boxHandle = WindowHandle(box.winId());
    ASSERT_NE(boxHandle, handle);
    EXPECT_TRUE(desktop.isOwnProcessWindow(handle));
    EXPECT_TRUE(desktop.isOwnProcessWindow(boxHandle));

    FakeChatProcess chat;
    ASSERT_TRUE(chat.start({QStringLiteral("微信"),
                            QStringLiteral("WeChat,WeChatMainWndForPC"),
                            QRect(100, 50, 700, 600),
                            {},
                            {},
                            {}}))
        << chat.error().toStdString();
    EXPECT_FALSE(desktop.isOwnProcessWindow(chat.window()));
    // A plain client that names no process is nobody's, unless a window of ours owns it.
    TestWindowSpec spec;
    spec.title = "no pid";
    TestWindow plain(spec);
    EXPECT_FALSE(desktop.isOwnProcessWindow(plain.handle()));
    XSetTransientForHint(plain.display(), Window(plain.handle()), Window(handle));
    XSync(plain.display(), False);
    EXPECT_TRUE(desktop.isOwnProcessWindow(plain.handle()));
    EXPECT_FALSE(desktop.isOwnProcessWindow(kNoWindow));
}
