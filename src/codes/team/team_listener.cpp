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

void TeamListener::tell(bool reachable, const QString &why)
{
    if (lastState_ == int(reachable))
        return;
    lastState_ = int(reachable);
    if (events_.reachability)
        events_.reachability(reachable, why);
}

void TeamListener::run()
{
    while (!stopping_) {
        PgFailure failure;
        auto connection =
            PgConnection::open(parameters_, &failure, [this] { return stopping_.load(); });
        if (connection &&
            connection->run((QByteArray("LISTEN ") + kChangeChannel).constData(), {}, &failure)) {
            tell(true, {});
            listenOn(*connection);
            if (stopping_)
                return;
            failure.message = QStringLiteral("the connection to the server was lost");
        }
        if (stopping_)
            return;
        tell(false, failure.message);
        if (!pause(retry_))
            return;
    }
}

void TeamListener::listenOn(PgConnection &connection)
{
    std::vector<PgNotification> arrived;
    while (!stopping_) {
        waitForSocket(connection.socket(), false, 200);
        arrived.clear();
        if (!connection.takeNotifications(arrived))
            return;
        for (const PgNotification &n : arrived) {
            const int space = n.payload.indexOf(' ');
            bool ok = false;
            const qint64 id = n.payload.left(space).toLongLong(&ok);
            if (ok && events_.changed)
                events_.changed(id, space > 0 ? n.payload.mid(space + 1) : QString(), n.senderPid);
        }
    }
}

} // namespace team
