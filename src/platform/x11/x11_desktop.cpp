#include "platform/x11/x11_desktop.h"

#include "platform/x11/open_file.h"
#include "platform/x11/x_clipboard.h"
#include "platform/x11/x_connection.h"
#include "platform/x11/x_input.h"
#include "platform/x11/x_screen.h"
#include "platform/x11/x_windows.h"

#include <mutex>
#include <unistd.h>

namespace platform::x11 {

struct X11Desktop::Parts {
    std::mutex mutex; // guards the connection and everything on it
    XConnection x;
    XWindows windows{x};
    XInput input{x};
    Window requestor = None; // receives clipboard text we ask other owners for
    std::mutex clipboardMutex;
    std::unique_ptr<ClipboardOwner> clipboardOwner; // started on first use

    // Runs `request` on the connection under its lock; once the server has gone, answers
    // `whenLost` instead, since a request on a lost connection can wait for good.
    template <class Result, class Request> Result use(Result whenLost, Request request)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (x.lost())
            return whenLost;
        return request();
    }
};

namespace {
Window asWindow(WindowHandle handle)
{
    return Window(handle);
}
const Status kServerLost = Status::failure("the X server has gone away");
} // namespace

X11Desktop::X11Desktop() : p_(std::make_unique<Parts>())
{
    p_->requestor = XCreateWindow(p_->x.display(), p_->x.root(), -10, -10, 1, 1, 0, CopyFromParent,
                                  InputOnly, CopyFromParent, 0, nullptr);
    XSync(p_->x.display(), False);
}

X11Desktop::~X11Desktop()
{
    p_->clipboardOwner.reset();
    p_->use(0, [this] { return XDestroyWindow(p_->x.display(), p_->requestor); });
}

WindowHandle X11Desktop::foregroundWindow()
{
    return p_->use(kNoWindow, [&] { return p_->windows.activeWindow(); });
}

bool X11Desktop::windowExists(WindowHandle window)
{
    return p_->use(false, [&] { return p_->windows.exists(asWindow(window)); });
}

std::string X11Desktop::windowTitle(WindowHandle window)
{
    return p_->use(std::string(), [&] { return p_->windows.title(asWindow(window)); });
}

std::vector<std::string> X11Desktop::windowClassNames(WindowHandle window)
{
    return p_->use(std::vector<std::string>(),
                   [&] { return p_->windows.classNames(asWindow(window)); });
}

std::optional<Rect> X11Desktop::windowRect(WindowHandle window)
{
    return p_->use(std::optional<Rect>(), [&] { return p_->windows.outerRect(asWindow(window)); });
}

int X11Desktop::windowDpi(WindowHandle)
{
    // One scale for the whole display, as X11 desktops set it.
    return p_->use(kDefaultDpi, [&] { return resourceDpi(p_->x); });
}

std::optional<Rect> X11Desktop::monitorWorkArea(WindowHandle window)
{
    return p_->use(std::optional<Rect>(), [&]() -> std::optional<Rect> {
        const auto outer = p_->windows.outerRect(asWindow(window));
        if (!outer)
            return std::nullopt;
        return workAreaFor(p_->x, *outer);
    });
}

bool X11Desktop::isOwnProcessWindow(WindowHandle window)
{
    const auto pid =
        p_->use(std::optional<long>(), [&] { return p_->windows.processId(asWindow(window)); });
    return pid && *pid == long(getpid());
}

Status X11Desktop::showWindow(WindowHandle window)
{
    return p_->use(kServerLost, [&] { return p_->windows.show(asWindow(window)); });
}

Status X11Desktop::hideWindow(WindowHandle window)
{
    return p_->use(kServerLost, [&] { return p_->windows.hide(asWindow(window)); });
}

Status X11Desktop::placeTopmost(WindowHandle window, const Rect &outer)
{
    return p_->use(kServerLost, [&] { return p_->windows.placeTopmost(asWindow(window), outer); });
}

Status X11Desktop::bringToFront(WindowHandle window)
{
    return p_->use(kServerLost, [&] { return p_->windows.requestActivation(asWindow(window)); });
}

std::optional<PixelBuffer> X11Desktop::captureClientRegion(WindowHandle window, const Rect &region)
{
    return p_->use(std::optional<PixelBuffer>(),
                   [&] { return p_->windows.capture(asWindow(window), region); });
}

Status X11Desktop::setClipboardText(const std::string &utf8)
{
    std::lock_guard<std::mutex> lock(p_->clipboardMutex);
    try {
        if (!p_->clipboardOwner)
            p_->clipboardOwner = std::make_unique<ClipboardOwner>();
    } catch (const std::exception &e) {
        return Status::failure(e.what());
    }
    return p_->clipboardOwner->set(utf8);
}

std::optional<std::string> X11Desktop::clipboardText()
{
    {
        std::lock_guard<std::mutex> lock(p_->clipboardMutex);
        if (p_->clipboardOwner)
            if (auto own = p_->clipboardOwner->ownText())
                return own;
    }
    return p_->use(std::optional<std::string>(),
                   [this] { return readClipboard(p_->x, p_->requestor); });
}

Status X11Desktop::keyDown(int virtualKey)
{
    return p_->use(kServerLost, [&] { return p_->input.key(virtualKey, true); });
}

Status X11Desktop::keyUp(int virtualKey)
{
    return p_->use(kServerLost, [&] { return p_->input.key(virtualKey, false); });
}

Status X11Desktop::typeCharacter(char32_t character)
{
    return p_->use(kServerLost, [&] { return p_->input.typeCharacter(character); });
}

bool X11Desktop::modifiersHeld()
{
    return p_->use(false, [&] { return p_->input.modifiersHeld(); });
}

Point X11Desktop::cursorPosition()
{
    return p_->use(Point{}, [&] { return p_->input.cursor(); });
}

Status X11Desktop::moveCursor(int x, int y)
{
    return p_->use(kServerLost, [&] { return p_->input.moveCursor(x, y); });
}

Status X11Desktop::mouseButton(MouseButton button, bool down)
{
    return p_->use(kServerLost, [&] { return p_->input.button(button, down); });
}

Status X11Desktop::openWithRegisteredApplication(const std::string &path)
{
    return openWith("xdg-open", path);
}

} // namespace platform::x11

namespace platform {

Desktop &systemDesktop()
{
    // Never destroyed: the watcher thread is never joined and may still be inside a call
    // while the process exits.
    static x11::X11Desktop *desktop = new x11::X11Desktop;
    return *desktop;
}

} // namespace platform
