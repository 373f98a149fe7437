#pragma once
// Hears colleagues' saves and whether the team's server can be reached, on a thread of its
// own with its own connection, so the window never waits on the network for either.

#include "codes/team/pg_connection.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace team {

class TeamListener {
public:
    struct Events {
        // A contact was saved by another connection than `ownPid` (`who` is its login role).
        std::function<void(qint64 contactId, const QString &who, int senderPid)> changed;
        // The server answers again (ok) or was lost (the failure, in libpq's words); said once
        // each time the state changes, and once at the start.
        std::function<void(const cn::Status &reached)> reachability;
    };

    // Starts listening at once; reconnects every `retry` while the server is away.
    TeamListener(ConnectionParameters parameters, Events events,
                 std::chrono::milliseconds retry = std::chrono::milliseconds(2000));
    // Stops and waits for the thread (at most a fraction of a second).
    ~TeamListener();
    TeamListener(const TeamListener &) = delete;
    TeamListener &operator=(const TeamListener &) = delete;

private:
    void run();
    // Until stopped (success) or the connection breaks.
    cn::Status listenOn(PgConnection &connection);
    void tell(const cn::Status &reached);
    // Sleeps `how long` unless stopped first; false when stopped.
    bool pause(std::chrono::milliseconds howLong);

    const ConnectionParameters parameters_;
    const Events events_;
    const std::chrono::milliseconds retry_;
    std::atomic<bool> stopping_{false};
    std::mutex lock_;
    std::condition_variable wake_;
    int lastState_ = -1; // -1 unknown, 0 unreachable, 1 reachable
    std::thread thread_;
};

} // namespace team
