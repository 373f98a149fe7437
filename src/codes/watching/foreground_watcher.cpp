#include "codes/watching/foreground_watcher.h"

#include "codes/common/console.h"
#include "codes/common/whole_file_qt.h"
#include "codes/watching/capture_file.h"
#include "codes/watching/docking.h"
#include "codes/watching/qjbl.h"
#include "ocr/name_cleanup.h"
#include "status/status_qt.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <exception>
#include <stdexcept>

namespace {

const QString kRecognitionFailedTag = QStringLiteral("识图直接报错了");
// How far a chat window's client area may start from its frame's corner: a border on the
// left, a title bar and a border above.
constexpr platform::Rect kFrameAllowance{0, 0, 16, 48};

// The "words" of the first recognized line, or why the reading has no such line.
cn::Result<QString> firstLine(const ocr::Reading &result)
{
    if (!result)
        return cn::Status::failure("the recognizer returned no result");
    const QJsonValue lines = result->value(QStringLiteral("words_result"));
    if (!lines.isArray())
        return cn::Status::failure("the result has no \"words_result\" list");
    const QJsonArray array = lines.toArray();
    if (array.isEmpty())
        return cn::Status::failure("the result's \"words_result\" list is empty");
    const QJsonValue words = array.first().toObject().value(QStringLiteral("words"));
    if (!words.isString())
        return cn::Status::failure("the first recognized line has no \"words\" text");
    return words.toString();
}

QString describe(const ocr::Reading &result)
{
    if (!result)
        return QStringLiteral("null");
    return QString::fromUtf8(QJsonDocument(*result).toJson(QJsonDocument::Compact));
}

} // namespace

ForegroundWatcher::ForegroundWatcher(platform::Desktop &desktop,
                                     std::shared_ptr<ocr::Engine> engine,
                                     const std::atomic<platform::WindowHandle> &mainWindow,
                                     std::atomic<platform::WindowHandle> &phraseWindow,
                                     QString capturePath, Outputs outputs)
    : desktop_(desktop), engine_(std::move(engine)), mainWindow_(mainWindow),
      phraseWindow_(phraseWindow), capturePath_(std::move(capturePath)),
      outputs_(std::move(outputs))
{
}

void ForegroundWatcher::begin()
{
    unlessCancelled([this] { phraseWindow_ = platform::kNoWindow; });
    titleNameFlag_ = false;
}

void ForegroundWatcher::cancel()
{
    // Waits for a step in progress, so none is under way once this returns.
    std::lock_guard<std::mutex> lock(ownerMutex_);
    cancelled_ = true;
}

template <class Step> bool ForegroundWatcher::unlessCancelled(Step &&step)
{
    std::lock_guard<std::mutex> lock(ownerMutex_);
    if (cancelled_)
        return false;
    step();
    return true;
}

void ForegroundWatcher::runPass()
{
    try {
        if (const cn::Status failed = pass(); !failed)
            printLine(cn::reasonOf(failed));
    } catch (const std::exception &error) { // Qt or the library's own, such as bad_alloc
        printLine(QString::fromUtf8(error.what()));
    } catch (...) {
        printLine(QStringLiteral("unknown failure in the foreground watcher"));
    }
}

cn::Status ForegroundWatcher::pass()
{
    const platform::WindowHandle front = desktop_.foregroundWindow();
    if (front == platform::kNoWindow)
        return {};
    OwnWindows own;
    if (!unlessCancelled([&] { own = {mainWindow_.load(), phraseWindow_.load()}; }))
        return {};
    // Before the title: reading a window's title waits on the thread that owns the window,
    // for the program's own windows the GUI thread, which may be waiting on this one.
    if (isOwnWindow(front, own)) {
        showOwnWindows(own, false);
        return {};
    }
    const std::string title = desktop_.windowTitle(front);
    const chat::Profile *profile = chat::matchProfile(title, desktop_.windowClassNames(front));
    if (!profile) {
        hideOwnWindows(own);
        return {};
    }
    if (!unlessCancelled([&] { set_hwnd(front); }))
        return {};

    const std::optional<platform::Rect> rect = desktop_.windowRect(front);
    if (!rect)
        return cn::failure(QStringLiteral("the chat window closed during the pass"));
    showOwnWindows(own, true);
    // The profile's pixels are sizes at 100% display scaling; the chat window lays itself
    // out at its own scale.
    const int dpi = desktop_.windowDpi(front);
    const platform::Rect adjust = docking::scaled(profile->adjustment, dpi);
    if (!unlessCancelled([&] {
            outputs_.move(rect->x + adjust.x, rect->y + adjust.y, rect->width + adjust.width,
                          rect->height + adjust.height);
        }))
        return {};

    const bool chatMoved = front != lastChatWindow_ || *rect != lastChatRect_;
    lastChatWindow_ = front;
    lastChatRect_ = *rect;
    if (profile->nameSource == chat::NameSource::Ocr) {
        const platform::Rect nameRegion = docking::scaled(profile->nameRegion, dpi);
        // The sidebar still stands where the chat window was before it moved or came to the
        // front, and is only now sent beside it: a strip it covers would be read with its
        // frame in it ("王五丨"). The next pass reads the strip, wherever the sidebar is then.
        if (chatMoved && ownWindowCovers(own, *rect, nameRegion)) {
            sightConversation(front, {});
            return {};
        }
        return readNameByOcr(front, nameRegion);
    }
    readNameFromTitle(front, title);
    return {};
}

bool ForegroundWatcher::isOwnWindow(platform::WindowHandle window, const OwnWindows &own)
{
    // Any window of this process counts, such as a dialog or a message box over the sidebar.
    return window == own.main || window == own.phrase || desktop_.isOwnProcessWindow(window);
}

bool ForegroundWatcher::ownWindowCovers(const OwnWindows &own, const platform::Rect &chat,
                                        const platform::Rect &nameRegion)
{
    // The region lies in the client area, which starts within the frame's border and title
    // bar; a band that much larger is taken for where it can be on the screen.
    const platform::Rect band{chat.x + nameRegion.x, chat.y + nameRegion.y,
                              nameRegion.width + kFrameAllowance.width,
                              nameRegion.height + kFrameAllowance.height};
    for (const platform::WindowHandle window : {own.main, own.phrase}) {
        if (window == platform::kNoWindow)
            continue;
        const std::optional<platform::Rect> at = desktop_.windowRect(window);
        if (at && at->x < band.x + band.width && band.x < at->x + at->width &&
            at->y < band.y + band.height && band.y < at->y + at->height)
            return true;
    }
    return false;
}

// Showing a window raises it, so the one shown last stands above the other where they
// overlap. Beside a chat window the sidebar goes last: it stays whole, with the phrase
// window tucked under its edge. While the user works in one of the program's own windows
// the phrase window goes last, so a phrase being edited or sent is never covered.
void ForegroundWatcher::showOwnWindows(const OwnWindows &own, bool phraseFirst)
{
    if (phraseFirst)
        showOrHide(own.phrase, true);
    showOrHide(own.main, true);
    if (!phraseFirst)
        showOrHide(own.phrase, true);
}

void ForegroundWatcher::hideOwnWindows(const OwnWindows &own)
{
    showOrHide(own.main, false);
    showOrHide(own.phrase, false);
}

void ForegroundWatcher::showOrHide(platform::WindowHandle window, bool show)
{
    // These calls only fail for a window that is gone, which the next pass sees anyway.
    if (window == platform::kNoWindow || cancelled_)
        return;
    if (show)
        desktop_.showWindow(window);
    else
        desktop_.hideWindow(window);
}

cn::Status ForegroundWatcher::readNameByOcr(platform::WindowHandle chatWindow,
                                            const platform::Rect &nameRegion)
{
    const cn::Result<QByteArray> written = writeCapture(chatWindow, nameRegion);
    if (!written) {
        // Without a capture there is no telling whose conversation is open.
        sightConversation(chatWindow, {});
        setNameState(ChatNameState::Unread);
        return written.status();
    }
    const QByteArray &capture = *written;
    sightConversation(chatWindow, capture);
    // Another chat window whose strip happens to give the same bytes is read all the same:
    // its sighting would otherwise never learn a name.
    if (capture == lastCapture_ && chatWindow == lastCaptureWindow_ && !titleNameFlag_)
        return {};
    recognize(chatWindow, capture);
    return {};
}

cn::Result<QByteArray> ForegroundWatcher::writeCapture(platform::WindowHandle chatWindow,
                                                       const platform::Rect &region)
{
    // A failed capture or write leaves the previous capture in the file, which is read back.
    // A file that already holds this very capture is left alone: with the strip standing
    // still, that spares the disk a rewrite every pass.
    // No sync: the file is rewritten every pass and only has to be whole for the read back.
    cn::Result<QByteArray> held = wholefile::readFile(capturePath_, capture::kMaxCaptureFileBytes);
    if (const auto pixels = desktop_.captureClientRegion(chatWindow, region)) {
        const QByteArray &png = encoder_.encode(*pixels);
        if (!png.isEmpty() && (!held || *held != png) &&
            wholefile::replaceFile(capturePath_, png, wholefile::Sync::None))
            held = wholefile::readFile(capturePath_, capture::kMaxCaptureFileBytes);
    }
    if (!held)
        return cn::failure(
            QStringLiteral("%1 无法读取：%2").arg(capturePath_, cn::messageOf(held.status())));
    return held;
}

void ForegroundWatcher::recognize(platform::WindowHandle chatWindow, const QByteArray &capture)
{
    const cn::Result<ocr::Reading> answer = engine_->get_text(capture);
    if (answer) {
        if (cancelled_)
            return;
        // The answer is the server's text: it may echo the request, token and all.
        printLine(engine_->redacted(describe(*answer)));
        // Only an answered request counts: one that never reached the recognizer is repeated.
        lastCapture_ = capture;
        lastCaptureWindow_ = chatWindow;
    }
    const cn::Result<QString> name = answer ? firstLine(*answer) : answer.status();
    if (!name) {
        printLine(engine_->redacted(cn::reasonOf(name.status())) + QLatin1Char(' ') +
                  kRecognitionFailedTag);
        setNameState(ChatNameState::Unread);
    } else if (name->isEmpty()) {
        setNameState(ChatNameState::Unread);
    } else {
        handOverName(ocr::cleanName(*name));
    }
    titleNameFlag_ = false;
}

void ForegroundWatcher::readNameFromTitle(platform::WindowHandle chatWindow,
                                          const std::string &title)
{
    titleNameFlag_ = true;
    const QString name = QString::fromStdString(chat::nameFromTitle(title));
    printLine(name);
    sightConversation(chatWindow, name.toUtf8());
    handOverName(name);
}

void ForegroundWatcher::sightConversation(platform::WindowHandle chatWindow, const QByteArray &key)
{
    if (sighting_.number != 0 && chatWindow == sighting_.window && key == conversationKey_)
        return;
    sighting_ = {chatWindow, ChatSighting::nextNumber(), ChatNameState::Reading};
    conversationKey_ = key;
    publishSighting();
}

void ForegroundWatcher::setNameState(ChatNameState state)
{
    if (sighting_.number == 0 || sighting_.state == state)
        return;
    sighting_.state = state;
    publishSighting();
}

void ForegroundWatcher::publishSighting()
{
    unlessCancelled([&] {
        set_chat_sighting(sighting_);
        if (outputs_.chat)
            outputs_.chat(sighting_);
    });
}

void ForegroundWatcher::handOverName(const QString &name)
{
    // An empty name (a blank title, a line that was nothing but cleanup pieces) is shown as
    // before, but names no one: nothing filled from it may be sent.
    setNameState(name.isEmpty() ? ChatNameState::Unread : ChatNameState::Named);
    unlessCancelled([&] { outputs_.name(name, sighting_); });
}

void WatcherThread::start(std::shared_ptr<ForegroundWatcher> watcher,
                          std::chrono::milliseconds pause)
{
    stop();
    watcher_ = std::move(watcher);
    control_ = std::make_shared<Control>();
    thread_ = std::thread(&WatcherThread::loop, watcher_, control_, pause);
}

void WatcherThread::loop(std::shared_ptr<ForegroundWatcher> watcher,
                         std::shared_ptr<Control> control, std::chrono::milliseconds pause)
{
    watcher->begin();
    std::unique_lock<std::mutex> lock(control->mutex);
    while (!control->stopRequested) {
        lock.unlock();
        watcher->runPass();
        lock.lock();
        control->changed.wait_for(lock, pause, [&] { return control->stopRequested; });
    }
    control->finished = true;
    control->changed.notify_all();
}

void WatcherThread::stop(std::chrono::milliseconds bound)
{
    if (!thread_.joinable())
        return;
    watcher_->cancel();
    bool finished;
    {
        std::unique_lock<std::mutex> lock(control_->mutex);
        control_->stopRequested = true;
        control_->changed.notify_all();
        finished = control_->changed.wait_for(lock, bound, [this] { return control_->finished; });
    }
    if (finished)
        thread_.join();
    else
        thread_.detach(); // a recognition request is still out; the thread ends after it
    watcher_.reset();
    control_.reset();
}
