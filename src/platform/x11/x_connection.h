#pragma once
// One Xlib connection with its atoms, property helpers and an error record, so that a
// request on a window that has just gone away is reported instead of ending the process.
// Losing the server (it shut down or the connection broke) does not end the process either:
// Xlib's default would call exit() from whichever thread noticed, while the rest of the
// program still runs. The connection is marked lost instead; its requests then fail at once.
// An XConnection is used by one thread at a time; callers serialize access.

#include "platform/x11/x_headers.h"

#include <atomic>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform::x11 {

class XConnection {
public:
    // Opens the display named by $DISPLAY; throws std::runtime_error when that fails.
    XConnection();
    ~XConnection();
    XConnection(const XConnection &) = delete;
    XConnection &operator=(const XConnection &) = delete;

    Display *display() const { return display_; }
    // True once the server is gone. Never wait for an event on a lost connection: Xlib's
    // event waits do not return on one.
    bool lost() const { return lost_; }
    Window root() const { return root_; }
    Atom atom(const char *name);

    // A property's items (8-bit bytes, or 32-bit values widened to long) when it exists
    // with the given type (AnyPropertyType accepts any); `actualType` receives its type.
    std::optional<std::vector<unsigned char>> bytes(Window window, Atom property, Atom type,
                                                    Atom *actualType = nullptr);
    std::optional<std::vector<long>> longs(Window window, Atom property, Atom type);
    void setAtoms(Window window, Atom property, const std::vector<Atom> &values);

    // Sends an EWMH client message about `window` to the root window.
    void sendToRoot(Window window, Atom type, long d0, long d1 = 0, long d2 = 0, long d3 = 0,
                    long d4 = 0);

    // True while an EWMH window manager runs (_NET_SUPPORTING_WM_CHECK on the root).
    bool windowManagerRunning();

    // Brackets requests whose errors matter: startErrorCheck() forgets earlier errors (a
    // query on a window that has gone leaves one behind); syncAndTakeError() waits for the
    // server to handle everything sent and returns the first error's code since, or 0.
    void startErrorCheck();
    int syncAndTakeError();

private:
    static void markLost(Display *, void *connection);

    Display *display_ = nullptr;
    std::atomic<bool> lost_{false};
    Window root_ = 0;
    std::map<std::string, Atom> atoms_;
};

// XInitThreads once, before the first connection: other parts of the process (the GUI
// toolkit) may use Xlib from other threads.
void initXlibThreads();

// Text of type STRING (ISO Latin-1), as the UTF-8 every caller works in.
std::string latin1ToUtf8(const std::vector<unsigned char> &latin1);

} // namespace platform::x11
