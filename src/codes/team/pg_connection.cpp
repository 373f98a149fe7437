#include "codes/team/pg_connection.h"

#include <libpq-fe.h>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/select.h>
#endif
#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace team {

void ConnectionParameters::set(const std::string &keyword, const std::string &value)
{
    for (auto &entry : entries) {
        if (entry.first == keyword) {
            entry.second = value;
            return;
        }
    }
    entries.emplace_back(keyword, value);
}

PgRows::PgRows(pg_result *result) : result_(result) {}
PgRows::~PgRows()
{
    if (result_)
        PQclear(result_);
}
PgRows::PgRows(PgRows &&other) noexcept : result_(other.result_)
{
    other.result_ = nullptr;
}

int PgRows::count() const
{
    return result_ ? PQntuples(result_) : 0;
}

QString PgRows::text(int row, int column) const
{
    return QString::fromUtf8(PQgetvalue(result_, row, column), PQgetlength(result_, row, column));
}

bool PgRows::isNull(int row, int column) const
{
    return PQgetisnull(result_, row, column) != 0;
}

qint64 PgRows::number(int row, int column) const
{
    return text(row, column).toLongLong();
}

QString oneLine(const QString &text)
{
    return text.simplified();
}

bool waitForSocket(int socket, bool forWriting, int ms)
{
    if (socket < 0)
        return false;
    fd_set wanted, failed;
    FD_ZERO(&wanted);
    FD_ZERO(&failed);
#ifdef _WIN32
    FD_SET(SOCKET(socket), &wanted);
    FD_SET(SOCKET(socket), &failed); // Windows reports a refused connect here, not as writable
#else
    FD_SET(socket, &wanted);
    FD_SET(socket, &failed);
#endif
    timeval timeout{ms / 1000, (ms % 1000) * 1000};
    return select(socket + 1, forWriting ? nullptr : &wanted, forWriting ? &wanted : nullptr,
                  &failed, &timeout) > 0;
}

cn::Result<std::unique_ptr<PgConnection>> PgConnection::open(const ConnectionParameters &parameters,
                                                             const std::function<bool()> &cancelled)
{
    std::vector<const char *> keywords;
    std::vector<const char *> values;
    for (const auto &entry : parameters.entries) {
        keywords.push_back(entry.first.c_str());
        values.push_back(entry.second.c_str());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    // Connects step by step, so a caller that is stopping need not wait for a server that
    // never answers. libpq leaves connect_timeout to the caller in this mode.
    int timeoutSeconds = 10;
    for (const auto &entry : parameters.entries)
        if (entry.first == "connect_timeout")
            timeoutSeconds = std::max(1, std::atoi(entry.second.c_str()));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    pg_conn *conn = PQconnectStartParams(keywords.data(), values.data(), 0);
    PostgresPollingStatusType poll = PGRES_POLLING_WRITING;
    bool gaveUp = false;
    while (conn && PQstatus(conn) != CONNECTION_BAD && poll != PGRES_POLLING_OK &&
           poll != PGRES_POLLING_FAILED) {
        if ((cancelled && cancelled()) || std::chrono::steady_clock::now() > deadline) {
            gaveUp = true;
            break;
        }
        if (!waitForSocket(PQsocket(conn), poll == PGRES_POLLING_WRITING, 200))
            continue;
        poll = PQconnectPoll(conn);
    }
    if (conn && PQstatus(conn) == CONNECTION_OK) {
        PQsetClientEncoding(conn, "UTF8");
        return std::unique_ptr<PgConnection>(new PgConnection(conn));
    }
    const QString why =
        !conn    ? QStringLiteral("out of memory")
        : gaveUp ? QStringLiteral("the server did not answer within %1 s").arg(timeoutSeconds)
                 : oneLine(QString::fromUtf8(PQerrorMessage(conn)));
    if (conn)
        PQfinish(conn);
    return cn::Status::failure(why.toStdString(), kConnectionLost);
}

PgConnection::~PgConnection()
{
    PQfinish(conn_);
}

bool PgConnection::healthy() const
{
    return PQstatus(conn_) == CONNECTION_OK;
}

int PgConnection::socket() const
{
    return healthy() ? PQsocket(conn_) : -1;
}

cn::Status PgConnection::failureOf(pg_result *result) const
{
    QString message;
    std::string sqlState;
    if (result) {
        if (const char *state = PQresultErrorField(result, PG_DIAG_SQLSTATE))
            sqlState = state;
        message = oneLine(QString::fromUtf8(PQresultErrorMessage(result)));
    }
    if (message.isEmpty())
        message = oneLine(QString::fromUtf8(PQerrorMessage(conn_)));
    // A broken connection is what callers act on (the work waits for the server). The last
    // SQLSTATE the server may have sent before it went (an administrator's shutdown, say)
    // is never one the messages tell apart, and their words still come along.
    return cn::Status::failure(message.toStdString(), healthy() ? sqlState : kConnectionLost);
}

cn::Result<PgRows> PgConnection::exec(const char *sql, const QStringList &parameters)
{
    std::vector<QByteArray> utf8;
    utf8.reserve(std::size_t(parameters.size()));
    std::vector<const char *> values;
    for (const QString &p : parameters) {
        utf8.push_back(p.toUtf8());
        values.push_back(utf8.back().constData());
    }
    pg_result *result =
        PQexecParams(conn_, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return PgRows(result);
    const cn::Status failure = failureOf(result);
    if (result)
        PQclear(result);
    return failure;
}

cn::Status PgConnection::run(const char *sql, const QStringList &parameters)
{
    const cn::Result<PgRows> outcome = exec(sql, parameters);
    return outcome.status();
}

cn::Status PgConnection::runScript(const char *sql)
{
    pg_result *result = PQexec(conn_, sql);
    const bool ok = result && PQresultStatus(result) == PGRES_COMMAND_OK;
    const cn::Status status = ok ? cn::Status::success() : failureOf(result);
    if (result)
        PQclear(result);
    return status;
}

int PgConnection::serverPid() const
{
    return PQbackendPID(conn_);
}

cn::Result<std::vector<PgNotification>> PgConnection::takeNotifications()
{
    const cn::Status lost =
        cn::Status::failure("the connection to the server was lost", kConnectionLost);
    if (!PQconsumeInput(conn_))
        return lost;
    std::vector<PgNotification> arrived;
    while (PGnotify *notify = PQnotifies(conn_)) {
        arrived.push_back(
            {QString::fromUtf8(notify->relname), QString::fromUtf8(notify->extra), notify->be_pid});
        PQfreemem(notify);
    }
    if (!healthy())
        return lost;
    return arrived;
}

} // namespace team
