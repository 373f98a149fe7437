#pragma once
// The CLIPBOARD selection. X has no clipboard store: the owner of the selection serves
// every paste itself. A dedicated thread with its own connection owns the selection and
// answers requests, so a paste is served however long the rest of the program waits. The
// thread ends when the X server goes away; setting text fails from then on.

#include "platform/desktop.h"
#include "platform/x11/x_connection.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace platform::x11 {

class ClipboardOwner {
public:
    ClipboardOwner();
    ~ClipboardOwner();

    // Takes ownership of CLIPBOARD with the text; returns once it is owned, or failed.
    Status set(const std::string &utf8);
    // The text while this process owns the selection.
    std::optional<std::string> ownText();
    Window window() const { return window_; }

private:
    void run();
    void takeOwnership();
    void serve(const XSelectionRequestEvent &request);
    // The server's time, read from a property change; none when the server does not answer.
    std::optional<Time> serverTime();
    // Settles every request for good once the server is gone.
    void endWithLostServer();
    void wake();

    std::unique_ptr<XConnection> x_;
    Window window_ = None;
    int wakePipe_[2] = {-1, -1};

    std::mutex mutex_;
    std::condition_variable done_;
    std::optional<std::string> pending_; // text waiting to be owned
    std::string text_;                   // served while owned
    bool owned_ = false;
    Time ownedSince_ = CurrentTime;
    unsigned long requests_ = 0, answered_ = 0;
    Status lastResult_;
    bool stop_ = false;
    bool serverLost_ = false;
    std::thread thread_;
};

// Reads CLIPBOARD as text through `connection`, asking the owner for UTF-8 and then
// Latin-1 text; nullopt when there is no owner, no text or no answer in time.
std::optional<std::string> readClipboard(XConnection &connection, Window requestor);

} // namespace platform::x11
