#pragma once
// A connection to the team's PostgreSQL server through libpq. Every statement goes out with
// its values as parameters, never spliced into the SQL text.

#include "platform/desktop.h"
#include "status/status.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

struct pg_conn;
struct pg_result;

namespace team {

// libpq's connection keywords and their values (host, port, dbname, user, password,
// sslmode, sslrootcert, ...), handed over as arrays so no value needs quoting.
struct ConnectionParameters {
    std::vector<std::pair<std::string, std::string>> entries;
    void set(const std::string &keyword, const std::string &value);
};

// One result set; rows and columns from 0. Text cells only (the store keeps text).
class PgRows {
public:
    explicit PgRows(pg_result *result);
    ~PgRows();
    PgRows(PgRows &&other) noexcept;
    PgRows &operator=(PgRows &&) = delete;
    PgRows(const PgRows &) = delete;

    int count() const;
    QString text(int row, int column) const;
    bool isNull(int row, int column) const;
    qint64 number(int row, int column) const;

private:
    pg_result *result_;
};

// A NOTIFY that arrived: its channel, payload and the server process that sent it.
struct PgNotification {
    QString channel;
    QString payload;
    int senderPid = 0;
};

// Waits until `socket` can be read (or written, with `forWriting`) or `ms` pass; false on
// a time-out or error.
bool waitForSocket(int socket, bool forWriting, int ms);

// The code of a failure where the connection itself failed or broke. A failure the server
// answered on a connection that still stands carries the server's SQLSTATE as its code.
// Either way its error is libpq's or the server's message, on one line.
constexpr const char *kConnectionLost = "connection-lost";

class PgConnection {
public:
    // Connects and waits for the answer (libpq's connect_timeout bounds it); a failure says
    // why in libpq's words. `cancelled`, when given, is asked every 200 ms and gives up the
    // attempt when it returns true.
    static cn::Result<std::unique_ptr<PgConnection>>
    open(const ConnectionParameters &parameters, const std::function<bool()> &cancelled = {});
    ~PgConnection();
    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;

    cn::Result<PgRows> exec(const char *sql, const QStringList &parameters = {});
    // Runs statements without results (BEGIN, COMMIT, ...).
    cn::Status run(const char *sql, const QStringList &parameters = {});

    // Runs several statements of the program's own text, with no parameters (migrations).
    cn::Status runScript(const char *sql);

    bool healthy() const;
    // The socket for waiting on notifications; -1 when the connection is gone.
    int socket() const;
    // The server process serving this connection (the sender of its own notifications).
    int serverPid() const;
    // Reads what arrived on the socket and hands back the notifications among it; a
    // kConnectionLost failure when the connection broke.
    cn::Result<std::vector<PgNotification>> takeNotifications();

private:
    explicit PgConnection(pg_conn *conn) : conn_(conn) {}
    cn::Status failureOf(pg_result *result) const;
    pg_conn *conn_;
};

// libpq's and the server's message, trimmed to one line for a printed line or a notice.
QString oneLine(const QString &text);

} // namespace team
