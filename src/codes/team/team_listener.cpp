#include "codes/team/team_listener.h"

#include "codes/team/team_schema.h"

namespace team {

TeamListener::TeamListener(ConnectionParameters parameters, Events events,
                           std::chrono::milliseconds retry)
    : parameters_(std::move(parameters)), events_(std::move(events)), retry_(retry)
{
    thread_ = std::thread([this] { run(); });
}

TeamListener::~TeamListener()
{
    {
        std::lock_guard<std::mutex> g(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

bool TeamListener::pause(std::chrono::milliseconds howLong)
{
    std::unique_lock<std::mutex> g(lock_);
    return !wake_.wait_for(g, howLong, [this] { return stopping_.load(); });
}

void TeamListener::tell(const cn::Status &reached)
{
    if (lastState_ == int(reached.ok))
        return;
    lastState_ = int(reached.ok);
    if (events_.reachability)
        events_.reachability(reached);
}

void TeamListener::run()
{
    while (!stopping_) {
        auto connection = PgConnection::open(parameters_, [this] { return stopping_.load(); });
        cn::Status reached = connection.status();
        if (connection)
            reached = (*connection)->run((QByteArray("LISTEN ") + kChangeChannel).constData());
        if (reached) {
            tell(reached);
            reached = listenOn(**connection);
        }
        if (stopping_)
            return;
        tell(reached);
        if (!pause(retry_))
            return;
    }
}

cn::Status TeamListener::listenOn(PgConnection &connection)
{
    while (!stopping_) {
        waitForSocket(connection.socket(), false, 200);
        const auto arrived = connection.takeNotifications();
        if (!arrived)
            return arrived.status();
        for (const PgNotification &n : *arrived) {
            const int space = n.payload.indexOf(' ');
            bool ok = false;
            const qint64 id = n.payload.left(space).toLongLong(&ok);
            if (ok && events_.changed)
                events_.changed(id, space > 0 ? n.payload.mid(space + 1) : QString(), n.senderPid);
        }
    }
    return cn::Status::success();
}

} // namespace team
