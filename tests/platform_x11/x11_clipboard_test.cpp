// The clipboard between the back end and other X clients: the GUI toolkit's clipboard and
// a bare Xlib requestor.
#include <QApplication>
#include <QClipboard>
#include <gtest/gtest.h>

#include "platform/x11/x11_desktop.h"
#include "test_window.h" // Xlib last: its macros clash with other headers

#include <X11/Xatom.h>

#include <future>
#include <thread>

using namespace platform;
using namespace std::chrono;

namespace {

// Runs `work` on another thread while this (the GUI) thread keeps its event loop going,
// as the toolkit serves its selections from there.
template <class T> std::optional<T> whileServing(std::function<T()> work)
{
    auto result = std::async(std::launch::async, std::move(work));
    const auto deadline = steady_clock::now() + seconds(5);
    while (result.wait_for(milliseconds(5)) != std::future_status::ready) {
        if (steady_clock::now() > deadline)
            return std::nullopt;
        QApplication::processEvents();
    }
    return result.get();
}

// A requestor on its own connection: converts CLIPBOARD to `target` and returns the bytes.
std::optional<std::vector<unsigned char>> request(const char *targetName, Atom *type)
{
    Display *d = XOpenDisplay(nullptr);
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    const Atom property = XInternAtom(d, "TEST_PASTE", False);
    XConvertSelection(d, XInternAtom(d, "CLIPBOARD", False), XInternAtom(d, targetName, False),
                      property, w, CurrentTime);
    XFlush(d);
    std::optional<std::vector<unsigned char>> out;
    XEvent e;
    const bool answered =
        eventually([&] { return XCheckTypedWindowEvent(d, w, SelectionNotify, &e) == True; });
    if (answered && e.xselection.property != None) {
        int format;
        unsigned long count, after;
        unsigned char *data = nullptr;
        XGetWindowProperty(d, w, property, 0, 1 << 20, True, AnyPropertyType, type, &format, &count,
                           &after, &data);
        const std::size_t bytes = format == 32 ? count * sizeof(long) : count * (format / 8);
        out.emplace(data, data + bytes);
        XFree(data);
    }
    XCloseDisplay(d);
    return out;
}

std::string text(const std::vector<unsigned char> &bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

class X11Clipboard : public ::testing::Test {
protected:
    x11::X11Desktop desktop;
};

TEST_F(X11Clipboard, TextSetHerePastesInOtherClients)
{
    const std::string message = "您好!张主任,早上好 /微笑";
    ASSERT_TRUE(desktop.setClipboardText(message));
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), message);
    EXPECT_EQ(desktop.clipboardText(), message);

    // Served while this thread is blocked and runs no event loop of any kind.
    std::optional<std::vector<unsigned char>> utf8, latin1, targets;
    Atom utf8Type = None, latin1Type = None, targetsType = None;
    std::thread([&] {
        utf8 = request("UTF8_STRING", &utf8Type);
        latin1 = request("STRING", &latin1Type);
        targets = request("TARGETS", &targetsType);
    }).join();
    ASSERT_TRUE(utf8);
    EXPECT_EQ(text(*utf8), message);
    ASSERT_TRUE(latin1);
    EXPECT_EQ(latin1Type, XA_STRING);
    EXPECT_EQ(text(*latin1), "?\?!???,??? /??"); // only Latin-1 survives as STRING
    ASSERT_TRUE(targets);
    EXPECT_EQ(targetsType, XA_ATOM);
    EXPECT_GE(targets->size(), 4 * sizeof(long));

    // Replacing the text takes effect at once; the empty text is a text too.
    ASSERT_TRUE(desktop.setClipboardText("Café"));
    std::thread([&] { latin1 = request("STRING", &latin1Type); }).join();
    EXPECT_EQ(text(*latin1), "Caf\xe9");
    ASSERT_TRUE(desktop.setClipboardText(""));
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "");
    EXPECT_EQ(desktop.clipboardText(), "");
}

TEST_F(X11Clipboard, TextSetByAnotherClientReadsBack)
{
    ASSERT_TRUE(desktop.setClipboardText("ours first"));
    QApplication::clipboard()->setText(QString::fromUtf8("来自别的程序 ü"));
    const auto read = whileServing<std::optional<std::string>>([&] {
        std::optional<std::string> t;
        eventually([&] { return (t = desktop.clipboardText()) && *t != "ours first"; });
        return t;
    });
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, "来自别的程序 ü");

    QApplication::clipboard()->clear();
    const auto cleared =
        whileServing<std::optional<std::string>>([&] { return desktop.clipboardText(); });
    ASSERT_TRUE(cleared);
    EXPECT_FALSE(*cleared) << **cleared;
}
