#include "platform/x11/x_connection.h"

#include "utf8/utf8.h"

#include <mutex>
#include <stdexcept>

namespace platform::x11 {

namespace {

// Errors on our connections are noted per display; errors on other connections go to
// whichever handler was installed before ours.
std::mutex errorsMutex;
std::map<Display *, int> firstErrors;
XErrorHandler previousHandler = nullptr;
XIOErrorHandler previousIoHandler = nullptr;

int recordError(Display *display, XErrorEvent *event)
{
    {
        std::lock_guard<std::mutex> lock(errorsMutex);
        auto it = firstErrors.find(display);
        if (it != firstErrors.end()) {
            if (it->second == 0)
                it->second = event->error_code;
            return 0;
        }
    }
    return previousHandler ? previousHandler(display, event) : 0;
}

// On a lost server Xlib calls this process-wide handler, then the connection's exit handler,
// whose default exits. For our connections it returns and markLost, the exit handler we
// give them, only notes the loss; other connections (the toolkit's) keep their handler.
int ioError(Display *display)
{
    XIOErrorHandler other = nullptr;
    {
        std::lock_guard<std::mutex> lock(errorsMutex);
        if (firstErrors.count(display))
            return 0;
        other = previousIoHandler;
    }
    return other ? other(display) : 0;
}

// Puts our handlers in place again if someone (the GUI toolkit) replaced them. Needs the lock.
void ensureHandler()
{
    XErrorHandler before = XSetErrorHandler(recordError);
    if (before != recordError)
        previousHandler = before;
    XIOErrorHandler ioBefore = XSetIOErrorHandler(ioError);
    if (ioBefore != ioError)
        previousIoHandler = ioBefore;
}

void registerDisplay(Display *display)
{
    std::lock_guard<std::mutex> lock(errorsMutex);
    ensureHandler();
    firstErrors[display] = 0;
}

void unregisterDisplay(Display *display)
{
    std::lock_guard<std::mutex> lock(errorsMutex);
    firstErrors.erase(display);
}

} // namespace

void initXlibThreads()
{
    static std::once_flag once;
    std::call_once(once, [] { XInitThreads(); });
}

XConnection::XConnection()
{
    initXlibThreads();
    display_ = XOpenDisplay(nullptr);
    if (!display_)
        throw std::runtime_error("cannot open the X display");
    root_ = DefaultRootWindow(display_);
    XSetIOErrorExitHandler(display_, &XConnection::markLost, this);
    registerDisplay(display_);
}

void XConnection::markLost(Display *, void *connection)
{
    static_cast<XConnection *>(connection)->lost_ = true;
}

XConnection::~XConnection()
{
    // A lost connection is left as it is: closing it makes requests, which can wait for good.
    if (!lost_)
        XCloseDisplay(display_);
    unregisterDisplay(display_);
}

Atom XConnection::atom(const char *name)
{
    auto it = atoms_.find(name);
    if (it != atoms_.end())
        return it->second;
    const Atom a = XInternAtom(display_, name, False);
    atoms_.emplace(name, a);
    return a;
}

namespace {

struct PropertyData {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned char *data = nullptr;
    ~PropertyData()
    {
        if (data)
            XFree(data);
    }
};

bool readProperty(Display *display, Window window, Atom property, Atom type, PropertyData &out)
{
    unsigned long after = 0;
    const int rc = XGetWindowProperty(display, window, property, 0, 0x1000000, False, type,
                                      &out.type, &out.format, &out.count, &after, &out.data);
    return rc == Success && out.type != None && (type == AnyPropertyType || out.type == type);
}

} // namespace

std::optional<std::vector<unsigned char>> XConnection::bytes(Window window, Atom property,
                                                             Atom type, Atom *actualType)
{
    PropertyData p;
    if (!readProperty(display_, window, property, type, p) || p.format != 8)
        return std::nullopt;
    if (actualType)
        *actualType = p.type;
    return std::vector<unsigned char>(p.data, p.data + p.count);
}

std::optional<std::vector<long>> XConnection::longs(Window window, Atom property, Atom type)
{
    PropertyData p;
    if (!readProperty(display_, window, property, type, p) || p.format != 32)
        return std::nullopt;
    // Xlib hands 32-bit items back as longs.
    const long *items = reinterpret_cast<const long *>(p.data);
    return std::vector<long>(items, items + p.count);
}

void XConnection::setAtoms(Window window, Atom property, const std::vector<Atom> &values)
{
    XChangeProperty(display_, window, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(values.data()), int(values.size()));
}

void XConnection::sendToRoot(Window window, Atom type, long d0, long d1, long d2, long d3, long d4)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = d0;
    event.xclient.data.l[1] = d1;
    event.xclient.data.l[2] = d2;
    event.xclient.data.l[3] = d3;
    event.xclient.data.l[4] = d4;
    XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

bool XConnection::windowManagerRunning()
{
    const auto check = longs(root_, atom("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW);
    return check && !check->empty() && (*check)[0] != 0;
}

void XConnection::startErrorCheck()
{
    syncAndTakeError();
}

int XConnection::syncAndTakeError()
{
    {
        std::lock_guard<std::mutex> lock(errorsMutex);
        ensureHandler();
    }
    XSync(display_, False);
    std::lock_guard<std::mutex> lock(errorsMutex);
    int &code = firstErrors[display_];
    const int taken = code;
    code = 0;
    return taken;
}

std::string latin1ToUtf8(const std::vector<unsigned char> &latin1)
{
    std::string out;
    for (unsigned char c : latin1)
        utf8::append(out, c);
    return out;
}

} // namespace platform::x11
