// The team store under load: 100,000 contacts, N agents (each its own connection) doing a
// lookup and a save of one label on random contacts, a share of them on the same few
// contacts so that saves collide. A save that conflicts is done again knowingly, as an
// agent pressing "保存修改" a second time would. Prints, for N = 10 and N = 100:
//   n<N>_lookup_p50_ms, _lookup_p95_ms, _save_p50_ms, _save_p95_ms, _saves_per_s,
//   _conflicts, _lost_edits (agents pacing themselves), and _max_saves_per_s with its
//   _max_conflicts and _max_lost_edits (agents going as fast as the server answers)
// lost_edits counts saves reported written whose value is missing from the history, and
// history entries whose old value is not the value before them (an overwrite unseen).
// Usage: bench_team_store [CYCLES_PER_AGENT]  (starts its own server with pg-server.sh)
#include "codes/team/team_store.h"

#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <thread>

using namespace team;
using Clock = std::chrono::steady_clock;

namespace {

const QStringList kLabels{"微信", "姓名", "职位", "电话", "备注"};
constexpr int kContacts = 100000;
constexpr int kHotContacts = 5;
constexpr double kHotShare = 0.2;
// Each agent starts a cycle every 20 ms (50 a second: far beyond what a person does, so the
// latencies are those of a busy server, not of a quiet one). A run without the pause
// measures the most the server takes (max_saves_per_s).
constexpr auto kPacedCycle = std::chrono::milliseconds(20);

struct Server {
    QTemporaryDir dir;
    QString script = QStringLiteral(CN_PG_SERVER_SCRIPT);
    bool run(const char *action)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(script, {action, dir.path() + "/server"});
        return p.waitForFinished(120000) && p.exitCode() == 0;
    }
    QString env(const QString &name) const
    {
        QFile f(dir.path() + "/server/env");
        f.open(QIODevice::ReadOnly);
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith(name.toUtf8() + "="))
                return QString::fromUtf8(line.mid(name.size() + 1));
        return {};
    }
    ConnectionParameters agent(int i) const
    {
        const QString who = QString(QChar('a' + i % 3));
        ConnectionParameters p;
        p.set("host", env("CN_TEAM_HOST").toStdString());
        p.set("port", env("CN_TEAM_PORT").toStdString());
        p.set("dbname", "customer_notes");
        p.set("user", ("agent_" + who).toStdString());
        p.set("password", ("pw-" + who).toStdString());
        p.set("sslmode", "verify-full");
        p.set("sslrootcert", env("CN_TEAM_CA_FILE").toStdString());
        return p;
    }
};

QString contactName(int i)
{
    return QStringLiteral("客户-%1").arg(i, 6, 10, QChar('0'));
}

cn::Status fill(TeamStore &store)
{
    const auto labels = store.addMissingLabels(kLabels);
    if (!labels)
        return labels.status();
    return store.connection().run(
        "INSERT INTO customer_notes.contacts (name, name_key)"
        " SELECT '客户-' || lpad(i::text, 6, '0'), '客户-' || lpad(i::text, 6, '0')"
        " FROM generate_series(0, $1::int - 1) AS i",
        {QString::number(kContacts)});
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

struct Written {
    qint64 contact;
    QString label;
    QString value;
};

struct Round {
    std::vector<double> lookups, saves;
    std::vector<Written> written;
    int conflicts = 0;
    int failures = 0;
    std::mutex lock;
};

void agentLoop(const Server &server, int agents, int agent, int cycles, bool paced, Round &round)
{
    auto opened = TeamStore::open(server.agent(agent));
    if (!opened) {
        std::fprintf(stderr, "agent %d: %s\n", agent, opened.status().error.c_str());
        std::lock_guard<std::mutex> g(round.lock);
        round.failures += cycles;
        return;
    }
    const auto store = std::move(*opened);
    store->labels();
    std::mt19937 random(std::uint32_t(agent * 7919 + 1));
    std::uniform_real_distribution<double> share(0, 1);
    std::vector<double> lookups, saves;
    std::vector<Written> written;
    int conflicts = 0, failures = 0;
    const auto begin = Clock::now() + std::chrono::microseconds(random() % 20000);
    for (int cycle = 0; cycle < cycles; ++cycle) {
        if (paced)
            std::this_thread::sleep_until(begin + cycle * kPacedCycle);
        const int index =
            share(random) < kHotShare ? int(random() % kHotContacts) : int(random() % kContacts);
        auto t0 = Clock::now();
        auto found = store->find(contactName(index));
        auto t1 = Clock::now();
        lookups.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        if (!found || !*found) {
            ++failures;
            continue;
        }
        const TeamContact &contact = **found;
        const int column = 2 + int(random() % 3);
        LabelEdit edit{kLabels[column], contact.values[column],
                       QStringLiteral("n%1-agent%2-cycle%3").arg(agents).arg(agent).arg(cycle)};
        for (int attempt = 0; attempt < 5; ++attempt) {
            auto s0 = Clock::now();
            auto report = store->save(contact.id, {edit});
            saves.push_back(std::chrono::duration<double, std::milli>(Clock::now() - s0).count());
            if (!report) {
                ++failures;
                break;
            }
            if (report->conflicts.empty()) {
                written.push_back({contact.id, edit.label, edit.to});
                break;
            }
            ++conflicts;
            edit.from = report->conflicts[0].theirs; // seen, now written knowingly
        }
    }
    std::lock_guard<std::mutex> g(round.lock);
    round.lookups.insert(round.lookups.end(), lookups.begin(), lookups.end());
    round.saves.insert(round.saves.end(), saves.begin(), saves.end());
    round.written.insert(round.written.end(), written.begin(), written.end());
    round.conflicts += conflicts;
    round.failures += failures;
}

// Saves reported written that the history lacks, plus breaks in each label's chain of
// old and new values since `firstHistoryId`.
int lostEdits(TeamStore &store, const std::vector<Written> &written, qint64 firstHistoryId)
{
    auto rows = store.connection().exec(
        "SELECT contact_id, label, old_value, new_value FROM customer_notes.history"
        " WHERE id >= $1 ORDER BY contact_id, label, id",
        {QString::number(firstHistoryId)});
    if (!rows)
        return -1;
    std::map<std::pair<qint64, QString>, int> seen;
    int lost = 0;
    std::pair<qint64, QString> previousKey{-1, {}};
    QString previousNew;
    for (int i = 0; i < rows->count(); ++i) {
        std::pair<qint64, QString> key{rows->number(i, 0), rows->text(i, 1)};
        const QString newValue = rows->text(i, 3);
        if (key == previousKey && rows->text(i, 2) != previousNew) {
            if (qEnvironmentVariableIsSet("CN_BENCH_VERBOSE"))
                std::fprintf(stderr, "break %lld %s: %s -> %s after %s\n", key.first,
                             qPrintable(key.second), qPrintable(rows->text(i, 2)),
                             qPrintable(newValue), qPrintable(previousNew));
            ++lost;
        }
        previousKey = key;
        previousNew = newValue;
        ++seen[{key.first, key.second + "\n" + newValue}];
    }
    for (const Written &w : written)
        if (seen.find({w.contact, w.label + "\n" + w.value}) == seen.end())
            ++lost;
    return lost;
}

} // namespace

int main(int argc, char **argv)
{
    const int cyclesPerAgent = argc > 1 ? std::atoi(argv[1]) : 0;
    Server server;
    if (!server.run("start")) {
        std::fprintf(stderr, "bench_team_store: the PostgreSQL server did not start\n");
        return 1;
    }
    auto opened = TeamStore::open(server.agent(0));
    const cn::Status filled = opened ? fill(**opened) : opened.status();
    if (!filled) {
        std::fprintf(stderr, "bench_team_store: %s\n", filled.error.c_str());
        server.run("stop");
        return 1;
    }
    auto admin = std::move(*opened);
    int status = 0;
    for (int agents : {10, 100}) {
        const QByteArray n = "n" + QByteArray::number(agents);
        for (bool paced : {true, false}) {
            const int cycles = cyclesPerAgent > 0 ? cyclesPerAgent : (paced ? 100 : 20000 / agents);
            auto last = admin->connection().exec(
                "SELECT coalesce(max(id), 0) + 1 FROM customer_notes.history");
            const qint64 firstHistoryId = last ? last->number(0, 0) : 0;
            Round round;
            const auto start = Clock::now();
            std::vector<std::thread> threads;
            for (int a = 0; a < agents; ++a)
                threads.emplace_back(agentLoop, std::cref(server), agents, a + (paced ? 0 : 1000),
                                     cycles, paced, std::ref(round));
            for (auto &t : threads)
                t.join();
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            const int lost = lostEdits(*admin, round.written, firstHistoryId);
            if (paced) {
                std::printf("%s_lookup_p50_ms %.3f ms\n", n.constData(),
                            percentile(round.lookups, 0.5));
                std::printf("%s_lookup_p95_ms %.3f ms\n", n.constData(),
                            percentile(round.lookups, 0.95));
                std::printf("%s_save_p50_ms %.3f ms\n", n.constData(),
                            percentile(round.saves, 0.5));
                std::printf("%s_save_p95_ms %.3f ms\n", n.constData(),
                            percentile(round.saves, 0.95));
                std::printf("%s_saves_per_s %.0f saves/s\n", n.constData(),
                            double(round.saves.size()) / seconds);
            } else {
                std::printf("%s_max_saves_per_s %.0f saves/s\n", n.constData(),
                            double(round.saves.size()) / seconds);
            }
            std::printf("%s%s_conflicts %d count\n", n.constData(), paced ? "" : "_max",
                        round.conflicts);
            std::printf("%s%s_lost_edits %d count\n", n.constData(), paced ? "" : "_max", lost);
            std::fflush(stdout);
            if (lost != 0 || round.failures != 0) {
                std::fprintf(stderr, "%s: %d failed requests, %d lost edits\n", n.constData(),
                             round.failures, lost);
                status = 1;
            }
        }
    }
    admin.reset();
    server.run("stop");
    return status;
}
