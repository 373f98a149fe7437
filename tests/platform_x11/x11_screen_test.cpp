// The X11 back end's scale and monitors: Xft.dpi from the resources on the root window, and
// the work area of the monitor holding a window, on a display of two monitors (Xinerama).
#include <gtest/gtest.h>

#include "platform/x11/x11_desktop.h"
#include "platform/x11/x_screen.h"
#include "test_window.h" // Xlib last: its macros clash with other headers

#include <X11/Xatom.h>
#include <cstdlib>

using namespace platform;

namespace {

// Sets (or, for an empty text, deletes) the root window's RESOURCE_MANAGER, as xrdb does.
void setResources(Display *display, const std::string &text)
{
    const Window root = DefaultRootWindow(display);
    if (text.empty())
        XDeleteProperty(display, root, XA_RESOURCE_MANAGER);
    else
        XChangeProperty(display, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(text.data()), int(text.size()));
    XSync(display, False);
}

} // namespace

TEST(X11Screen, XftDpiIsReadFromTheResourceText)
{
    struct Case {
        const char *resources;
        std::optional<int> dpi;
    } const cases[] = {
        {"Xft.dpi:\t144\n", 144},
        {"Xft.antialias:\t1\nXft.dpi:\t120.4\nXft.hinting:\t1\n", 120},
        {"Xft.dpi: 192", 192},
        {"*customization:\t-color\n", std::nullopt},
        {"Xft.dpi:\tlarge\n", std::nullopt},
        {"Xft.dpi:\t0\n", std::nullopt},
        {"Xft.dpis:\t144\n", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(x11::xftDpiIn(c.resources), c.dpi) << c.resources;
}

TEST(X11Screen, WindowDpiFollowsTheDisplaysResources)
{
    x11::X11Desktop desktop;
    TestWindowSpec wanted;
    wanted.className = "WeChatMainWndForPC";
    TestWindow window(wanted);
    ASSERT_TRUE(window.waitManaged());
    setResources(window.display(), "Xft.antialias:\t1\nXft.dpi:\t144\n");
    EXPECT_EQ(desktop.windowDpi(window.handle()), 144);
    setResources(window.display(), "");
    EXPECT_EQ(desktop.windowDpi(window.handle()), 96);
}

// The 1800 x 700 screen split into two monitors side by side, 1000 x 700 and 800 x 600 to its
// right, as RandR reports them (Xinerama answers from RandR's monitors).
TEST(X11Screen, WorkAreaIsTheMonitorHoldingMostOfTheWindow)
{
    ASSERT_EQ(std::system("xrandr --setmonitor left 1000/264x700/185+0+0 screen && "
                          "xrandr --setmonitor right 800/211x600/158+1000+0 none"),
              0);
    x11::X11Desktop desktop;
    struct Case {
        Rect geometry;
        Rect workArea;
    } const cases[] = {
        {{100, 100, 400, 300}, {0, 0, 1000, 700}},
        {{1100, 100, 400, 300}, {1000, 0, 800, 600}},
        {{900, 100, 400, 300}, {1000, 0, 800, 600}}, // mostly on the right one
    };
    for (const Case &c : cases) {
        TestWindowSpec wanted;
        wanted.className = "StandardFrame";
        wanted.geometry = c.geometry;
        TestWindow window(wanted);
        ASSERT_TRUE(window.waitManaged());
        const auto outer = desktop.windowRect(window.handle());
        ASSERT_TRUE(outer);
        SCOPED_TRACE(std::to_string(outer->x) + "," + std::to_string(outer->y));
        EXPECT_EQ(desktop.monitorWorkArea(window.handle()), c.workArea);
    }
}
