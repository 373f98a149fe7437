#include "platform/x11/x_clipboard.h"

#include "utf8/utf8.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>

namespace platform::x11 {

namespace {

constexpr auto kAnswerLimit = std::chrono::milliseconds(2000);
const char *const kServerLost = "the X server has gone away";

// Characters outside Latin-1 become '?', as for any STRING requestor.
std::string utf8ToLatin1(const std::string &in)
{
    std::string out;
    for (std::size_t i = 0; i < in.size();) {
        const char32_t code = utf8::decodeNext(in, i);
        out += code <= 0xFF ? char(code) : '?';
    }
    return out;
}

bool waitReadable(int fd, std::chrono::milliseconds limit)
{
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, int(limit.count())) > 0;
}

// Calls `take` (an XCheck...Event call) until it finds its event, for at most kAnswerLimit;
// false when none came or the server went away meanwhile (Xlib's own waits would not end).
template <class Take> bool awaitEvent(XConnection &x, Take take)
{
    const auto deadline = std::chrono::steady_clock::now() + kAnswerLimit;
    while (!take()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (x.lost() || left.count() <= 0)
            return false;
        waitReadable(ConnectionNumber(x.display()), std::min(left, std::chrono::milliseconds(20)));
    }
    return true;
}

} // namespace

ClipboardOwner::ClipboardOwner() : x_(std::make_unique<XConnection>())
{
    Display *d = x_->display();
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    window_ = XCreateWindow(d, x_->root(), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                            CopyFromParent, CWEventMask, &attributes);
    XSync(d, False);
    if (pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("cannot create the clipboard thread's wake pipe");
    thread_ = std::thread([this] { run(); });
}

ClipboardOwner::~ClipboardOwner()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake();
    thread_.join();
    if (!x_->lost()) // a request on a lost connection can wait for good
        XDestroyWindow(x_->display(), window_);
    close(wakePipe_[0]);
    close(wakePipe_[1]);
}

void ClipboardOwner::wake()
{
    const char byte = 1;
    [[maybe_unused]] ssize_t n = write(wakePipe_[1], &byte, 1);
}

Status ClipboardOwner::set(const std::string &utf8)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (serverLost_)
        return Status::failure(kServerLost);
    pending_ = utf8;
    const unsigned long mine = ++requests_;
    wake();
    if (!done_.wait_for(lock, kAnswerLimit, [&] { return answered_ >= mine; }))
        return Status::failure("the clipboard thread did not answer");
    return lastResult_;
}

std::optional<std::string> ClipboardOwner::ownText()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!owned_)
        return std::nullopt;
    return text_;
}

std::optional<Time> ClipboardOwner::serverTime()
{
    // A zero-length append changes nothing but yields a PropertyNotify with the time.
    Display *d = x_->display();
    const Atom stamp = x_->atom("CN_TIMESTAMP");
    XChangeProperty(d, window_, stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XFlush(d);
    XEvent event;
    if (!awaitEvent(*x_, [&] { return XCheckWindowEvent(d, window_, PropertyChangeMask, &event); }))
        return std::nullopt;
    return event.xproperty.time;
}

void ClipboardOwner::endWithLostServer()
{
    std::lock_guard<std::mutex> lock(mutex_);
    serverLost_ = true;
    owned_ = false;
    text_.clear();
    pending_.reset();
    lastResult_ = Status::failure(kServerLost);
    answered_ = requests_;
    done_.notify_all();
}

void ClipboardOwner::takeOwnership()
{
    std::string text;
    unsigned long taking = 0; // requests up to this one are settled by this text
    {
        std::lock_guard<std::mutex> lock(mutex_);
        text = std::move(*pending_);
        pending_.reset();
        taking = requests_;
    }
    Display *d = x_->display();
    const Atom clipboard = x_->atom("CLIPBOARD");
    const std::optional<Time> stamp = serverTime();
    const Time now = stamp.value_or(CurrentTime);
    bool owned = false;
    if (stamp) {
        XSetSelectionOwner(d, clipboard, window_, now);
        owned = XGetSelectionOwner(d, clipboard) == window_;
    }

    std::lock_guard<std::mutex> lock(mutex_);
    owned_ = owned;
    ownedSince_ = now;
    text_ = std::move(text);
    lastResult_ = owned   ? Status::success()
                  : stamp ? Status::failure("another program kept the clipboard")
                          : Status::failure("the X server did not answer");
    answered_ = taking;
    done_.notify_all();
}

void ClipboardOwner::serve(const XSelectionRequestEvent &request)
{
    Display *d = x_->display();
    const Atom targets = x_->atom("TARGETS");
    const Atom utf8 = x_->atom("UTF8_STRING");
    const Atom text = x_->atom("TEXT");
    const Atom mime = x_->atom("text/plain;charset=utf-8");

    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = d;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = None;
    const Atom property = request.property != None ? request.property : request.target;

    std::string served;
    bool owned = false;
    Time since = CurrentTime;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        served = text_;
        owned = owned_;
        since = ownedSince_;
    }
    const bool inTime = request.time == CurrentTime || request.time >= since;
    // Larger texts would need the INCR protocol; they are refused instead.
    const std::size_t limit =
        std::size_t(XExtendedMaxRequestSize(d) ? XExtendedMaxRequestSize(d) : XMaxRequestSize(d)) *
            4 -
        64;
    if (owned && inTime && request.selection == x_->atom("CLIPBOARD")) {
        if (request.target == targets) {
            const Atom offered[] = {targets, utf8, text, mime, XA_STRING};
            XChangeProperty(d, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(offered), 5);
            reply.property = property;
        } else if (request.target == utf8 || request.target == text || request.target == mime ||
                   request.target == XA_STRING) {
            const std::string data = request.target == XA_STRING ? utf8ToLatin1(served) : served;
            const Atom type = request.target == XA_STRING ? XA_STRING
                              : request.target == mime    ? mime
                                                          : utf8;
            if (data.size() <= limit) {
                XChangeProperty(d, request.requestor, property, type, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char *>(data.data()),
                                int(data.size()));
                reply.property = property;
            }
        }
    }
    XSendEvent(d, request.requestor, False, NoEventMask, reinterpret_cast<XEvent *>(&reply));
    x_->syncAndTakeError(); // a requestor that vanished must not disturb the next request
}

void ClipboardOwner::run()
{
    Display *d = x_->display();
    const int xfd = ConnectionNumber(d);
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_)
                return;
        }
        bool havePending;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            havePending = pending_.has_value();
        }
        if (havePending)
            takeOwnership();
        while (XPending(d)) {
            XEvent event;
            XNextEvent(d, &event);
            if (event.type == SelectionRequest) {
                serve(event.xselectionrequest);
            } else if (event.type == SelectionClear &&
                       XGetSelectionOwner(d, x_->atom("CLIPBOARD")) != window_) {
                // (A clear left over from before we took the selection back is ignored.)
                std::lock_guard<std::mutex> lock(mutex_);
                owned_ = false;
                text_.clear();
            }
        }
        if (x_->lost()) {
            // Its socket stays readable for good: waiting on it would spin.
            endWithLostServer();
            return;
        }
        pollfd fds[2] = {{xfd, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        poll(fds, 2, -1);
        if (fds[1].revents & POLLIN) {
            char drain[64];
            while (read(wakePipe_[0], drain, sizeof drain) > 0) {
            }
        }
    }
}

namespace {

// Asks the owner to convert CLIPBOARD to `target` into `property` on `requestor`; waits
// for the answer and returns the converted bytes and their type.
std::optional<std::vector<unsigned char>> convert(XConnection &x, Window requestor, Atom target,
                                                  Atom *type)
{
    Display *d = x.display();
    const Atom property = x.atom("CN_CLIPBOARD");
    XDeleteProperty(d, requestor, property);
    XConvertSelection(d, x.atom("CLIPBOARD"), target, property, requestor, CurrentTime);
    XFlush(d);
    XEvent event;
    if (!awaitEvent(x,
                    [&] { return XCheckTypedWindowEvent(d, requestor, SelectionNotify, &event); }))
        return std::nullopt;
    if (event.xselection.property == None)
        return std::nullopt;
    // An INCR answer (a very large text sent piecewise) has 32-bit items and is not read.
    auto data = x.bytes(requestor, property, AnyPropertyType, type);
    XDeleteProperty(d, requestor, property);
    return data;
}

} // namespace

std::optional<std::string> readClipboard(XConnection &x, Window requestor)
{
    if (XGetSelectionOwner(x.display(), x.atom("CLIPBOARD")) == None)
        return std::nullopt;
    Atom type = None;
    if (auto data = convert(x, requestor, x.atom("UTF8_STRING"), &type))
        return std::string(data->begin(), data->end());
    if (auto data = convert(x, requestor, XA_STRING, &type))
        return type == XA_STRING ? latin1ToUtf8(*data) : std::string(data->begin(), data->end());
    return std::nullopt;
}

} // namespace platform::x11
