#pragma once
// The foreground watcher: one pass decides whether a supported chat window is in front, shows
// or hides the program's windows, asks for docking and works out the open contact's name.
// WatcherThread repeats the pass on its own thread with a pause after each.

#include "codes/watching/capture_file.h"
#include "codes/watching/chat_profiles.h"
#include "codes/watching/chat_sighting.h"
#include "ocr/ocr_engine.h"
#include "platform/desktop.h"
#include "status/status.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class ForegroundWatcher {
public:
    // What a pass hands to the GUI thread; the owner makes them queued.
    struct Outputs {
        std::function<void(int x, int y, int width, int height)> move;
        // A contact name with the sighting of the conversation it was read from.
        std::function<void(const QString &name, const ChatSighting &origin)> name;
        // What is known of the chat in front, each time that changes (may be left empty).
        std::function<void(const ChatSighting &chat)> chat;
    };

    // The handles and the outputs belong to the owner: after cancel() the watcher touches
    // none of them, so a pass that outlives stop() cannot reach an owner that has gone.
    ForegroundWatcher(platform::Desktop &desktop, std::shared_ptr<ocr::Engine> engine,
                      const std::atomic<platform::WindowHandle> &mainWindow,
                      std::atomic<platform::WindowHandle> &phraseWindow, QString capturePath,
                      Outputs outputs);

    // Once, on the watcher thread before the first pass: no phrase window is known yet.
    void begin();
    // One pass; never throws, prints what went wrong instead.
    void runPass();
    // From any thread: a pass in flight stops at its next step. Once this returns, the
    // watcher never again reads the owner's handles nor calls an output.
    void cancel();

private:
    struct OwnWindows {
        platform::WindowHandle main = platform::kNoWindow;
        platform::WindowHandle phrase = platform::kNoWindow;
    };
    cn::Status pass();
    // Runs `step`, which touches what the owner holds, unless cancelled; false if cancelled.
    template <class Step> bool unlessCancelled(Step &&step);
    bool isOwnWindow(platform::WindowHandle window, const OwnWindows &own);
    void showOwnWindows(const OwnWindows &own, bool phraseFirst);
    void hideOwnWindows(const OwnWindows &own);
    void showOrHide(platform::WindowHandle window, bool show);
    // True when one of the program's windows stands over where the chat window `chat` (its
    // frame on the screen) shows `nameRegion` (in its client area).
    bool ownWindowCovers(const OwnWindows &own, const platform::Rect &chat,
                         const platform::Rect &nameRegion);
    // `nameRegion` in the chat window's own pixels.
    cn::Status readNameByOcr(platform::WindowHandle chatWindow, const platform::Rect &nameRegion);
    // Captures the strip into the capture file and returns the file's bytes.
    cn::Result<QByteArray> writeCapture(platform::WindowHandle chatWindow,
                                        const platform::Rect &region);
    void recognize(platform::WindowHandle chatWindow, const QByteArray &capture);
    void readNameFromTitle(platform::WindowHandle chatWindow, const std::string &title);
    // The chat window in front shows the conversation that `key` (its name strip or the
    // name in its title) stands for: a new sighting unless it is the one already seen.
    void sightConversation(platform::WindowHandle chatWindow, const QByteArray &key);
    void setNameState(ChatNameState state);
    void publishSighting();
    // Hands a name read from the sighted conversation to the owner.
    void handOverName(const QString &name);

    platform::Desktop &desktop_;
    std::shared_ptr<ocr::Engine> engine_;
    const std::atomic<platform::WindowHandle> &mainWindow_;
    std::atomic<platform::WindowHandle> &phraseWindow_;
    const QString capturePath_;
    const Outputs outputs_;
    std::mutex ownerMutex_; // held while touching the owner's handles or outputs
    std::atomic<bool> cancelled_{false};

    // Kept from pass to pass.
    std::optional<QByteArray> lastCapture_;
    platform::WindowHandle lastCaptureWindow_ = platform::kNoWindow;
    // The chat window of the last pass and its frame, to tell when it has moved.
    platform::WindowHandle lastChatWindow_ = platform::kNoWindow;
    platform::Rect lastChatRect_;
    ChatSighting sighting_;
    QByteArray conversationKey_;
    bool titleNameFlag_ = false;
    capture::StripEncoder encoder_;
};

// Runs a watcher's passes on a thread of its own, pausing after each pass. stop() returns
// within its bound even while a slow recognition request is in flight: the thread then
// finishes on its own, keeping the watcher alive through shared ownership.
class WatcherThread {
public:
    // The sidebar follows a moved chat window or a newly opened conversation within about
    // a third of a second, while the watcher stays light on the processor.
    static constexpr std::chrono::milliseconds kPause{300};

    WatcherThread() = default;
    WatcherThread(const WatcherThread &) = delete;
    WatcherThread &operator=(const WatcherThread &) = delete;
    ~WatcherThread() { stop(); }

    void start(std::shared_ptr<ForegroundWatcher> watcher,
               std::chrono::milliseconds pause = kPause);
    void stop(std::chrono::milliseconds bound = std::chrono::milliseconds(1500));
    bool running() const { return thread_.joinable(); }

private:
    struct Control {
        std::mutex mutex;
        std::condition_variable changed;
        bool stopRequested = false;
        bool finished = false;
    };
    static void loop(std::shared_ptr<ForegroundWatcher> watcher, std::shared_ptr<Control> control,
                     std::chrono::milliseconds pause);

    std::shared_ptr<ForegroundWatcher> watcher_;
    std::shared_ptr<Control> control_;
    std::thread thread_;
};
