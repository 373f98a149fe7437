// The X server shutting down under the back end, as at the end of a desktop session: its
// calls fail and its clipboard thread ends, instead of Xlib ending the process from that
// thread (which then, during exit, waited for itself).
#include <gtest/gtest.h>

#include "platform/x11/x11_desktop.h"
#include "private_x_server.h"
#include "test_window.h" // Xlib last: its macros clash with other headers

#include <cstdlib>
#include <memory>

using namespace platform;

TEST(X11DisplayLoss, CallsFailAndTheClipboardThreadEnds)
{
    PrivateXServer server;
    ASSERT_TRUE(server.start()) << server.error();
    setenv("DISPLAY", server.display().c_str(), 1);
    auto desktop = std::make_unique<x11::X11Desktop>();
    ASSERT_TRUE(desktop->setClipboardText("张三")); // the owner thread now serves it
    ASSERT_EQ(desktop->clipboardText(), "张三");

    server.stop();
    EXPECT_FALSE(desktop->setClipboardText("李四"));
    EXPECT_TRUE(eventually([&] { return !desktop->clipboardText(); }));
    EXPECT_FALSE(desktop->setClipboardText("王五")); // the owner thread has ended
    EXPECT_EQ(desktop->foregroundWindow(), kNoWindow);
    EXPECT_FALSE(desktop->captureClientRegion(WindowHandle(1), {0, 0, 4, 4}));
    desktop.reset(); // joins the owner thread
}
