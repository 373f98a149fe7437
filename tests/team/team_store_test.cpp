// The team store against a real PostgreSQL 15 server over TLS.
#include "codes/team/team_listener.h"
#include "codes/team/team_messages.h"
#include "codes/team/team_schema.h"
#include "codes/team/team_store.h"
#include "codes/team/team_workbook.h"
#include "xlsx/workbook.h"

#include "team_server.h"
#include <QFile>
#include <QTemporaryDir>

#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using namespace team;
using team_test::agent;
using team_test::uniqueName;

namespace {

const QStringList kLabels{"微信", "姓名", "职位", "电话"};

std::unique_ptr<TeamStore> openAs(const QString &who)
{
    auto store = TeamStore::open(agent(who).connectionParameters());
    EXPECT_TRUE(store) << store.status().error;
    if (!store)
        return nullptr;
    EXPECT_TRUE((*store)->addMissingLabels(kLabels));
    return std::move(*store);
}

int column(const QString &label)
{
    return kLabels.indexOf(label);
}

// Succeeds when the store answered; else says what the server said.
template <typename T> testing::AssertionResult answered(const cn::Result<T> &outcome)
{
    if (outcome)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << outcome.status().error;
}

} // namespace

TEST(TeamStore, SchemaIsMigratedOnceAndBelongsToTheTeamRole)
{
    // Two programs starting at once both end up on the newest version.
    std::unique_ptr<TeamStore> first, second;
    std::thread t([&] { first = openAs("a"); });
    second = openAs("b");
    t.join();
    ASSERT_TRUE(first && second);
    auto owners = first->connection().exec(
        "SELECT DISTINCT tableowner FROM pg_tables WHERE schemaname = 'customer_notes'");
    ASSERT_TRUE(owners);
    ASSERT_EQ(owners->count(), 1);
    EXPECT_EQ(owners->text(0, 0), "customer_notes_team");
    auto version =
        first->connection().exec("SELECT max(version) FROM customer_notes.schema_version");
    EXPECT_EQ(version->number(0, 0), latestSchemaVersion());
    EXPECT_EQ(first->agent(), "agent_a");
}

TEST(TeamStore, LabelsAreAddedInOrderAfterTheStoresOwn)
{
    auto store = openAs("a");
    ASSERT_TRUE(store);
    auto labels = store->addMissingLabels({"职位", "生日", "微信"});
    ASSERT_TRUE(labels);
    EXPECT_EQ(labels->mid(0, 4), kLabels);
    EXPECT_TRUE(labels->contains("生日"));
    EXPECT_EQ(labels->count("生日"), 1);
}

TEST(TeamStore, LookupIsExactFirstThenTolerantAndAppendsOnce)
{
    auto store = openAs("a");
    ASSERT_TRUE(store);
    const QString stem = uniqueName("Anna ");
    auto written = store->findOrAppend(stem + "·李"); // as the user wrote it
    ASSERT_TRUE(answered(written));
    auto exact = store->findOrAppend(stem + "·李");
    ASSERT_TRUE(answered(exact));
    EXPECT_EQ(exact->id, written->id);
    // Full-width letters, no space, another middle dot: the same contact, name kept as written.
    QString fullWidth;
    const QString unspaced = QString(stem).remove(' ');
    for (QChar c : unspaced)
        fullWidth +=
            c.isLetterOrNumber() && c.unicode() < 0x80 ? QChar(c.unicode() - 0x21 + 0xFF01) : c;
    auto tolerant = store->find(fullWidth + "・李");
    ASSERT_TRUE(answered(tolerant));
    ASSERT_TRUE(tolerant->has_value());
    EXPECT_EQ((*tolerant)->id, written->id);
    EXPECT_EQ((*tolerant)->name, stem + "·李");
    auto none = store->find(uniqueName("nobody"));
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->has_value());
    // Text that looks like SQL is only a name.
    const QString odd = uniqueName("x'); DROP TABLE customer_notes.contacts; --");
    auto oddContact = store->findOrAppend(odd);
    ASSERT_TRUE(oddContact);
    EXPECT_EQ(oddContact->name, odd);
}

TEST(TeamStore, TwoAgentsAppendingOneNameAtOnceGetOneContact)
{
    auto a = openAs("a");
    auto b = openAs("b");
    ASSERT_TRUE(a && b);
    const QString name = uniqueName("王五");
    for (int round = 0; round < 5; ++round) {
        const QString n = name + QString::number(round);
        qint64 idA = 0, idB = 0;
        const auto idOf = [&](TeamStore &store) {
            auto contact = store.findOrAppend(n);
            return contact ? contact->id : 0;
        };
        std::thread t([&] { idA = idOf(*a); });
        idB = idOf(*b);
        t.join();
        EXPECT_NE(idA, 0);
        EXPECT_EQ(idA, idB) << n.toStdString();
    }
}

// Agents "a" and "b", each with a connection of its own, and a new contact both can see.
struct TwoAgents {
    std::unique_ptr<TeamStore> a, b;
    qint64 id = 0;
};

TwoAgents twoAgentsOn(const QString &stem)
{
    TwoAgents agents{openAs("a"), openAs("b"), 0};
    if (agents.a && agents.b) {
        auto contact = agents.a->findOrAppend(uniqueName(stem));
        EXPECT_TRUE(answered(contact));
        agents.id = contact ? contact->id : 0;
    }
    return agents;
}

TEST(TeamStore, AgentsEditingDifferentLabelsBothKeepTheirs)
{
    auto [a, b, id] = twoAgentsOn("张三");
    ASSERT_NE(id, 0);
    auto seenByB = b->contact(id); // both start from the same empty values
    ASSERT_TRUE(seenByB);
    auto savedA = a->save(id, {{"职位", "", "主任"}});
    auto savedB = b->save(id, {{"电话", "", "1383838438"}});
    ASSERT_TRUE(answered(savedA));
    ASSERT_TRUE(answered(savedB));
    EXPECT_TRUE(savedA->conflicts.empty());
    EXPECT_TRUE(savedB->conflicts.empty());
    auto now = a->contact(id);
    EXPECT_EQ(now->values[column("职位")], "主任");
    EXPECT_EQ(now->values[column("电话")], "1383838438");
}

TEST(TeamStore, SameLabelGivesTheSecondAConflictNamingTheFirstUntilWrittenKnowingly)
{
    auto [a, b, id] = twoAgentsOn("李四");
    ASSERT_NE(id, 0);
    ASSERT_TRUE(answered(a->save(id, {{"职位", "", "经理"}})));
    auto conflicted = b->save(id, {{"职位", "", "总监"}, {"电话", "", "110"}});
    ASSERT_TRUE(answered(conflicted));
    EXPECT_EQ(conflicted->saved, QStringList{"电话"}); // the other label is saved
    ASSERT_EQ(conflicted->conflicts.size(), 1u);
    const LabelConflict &c = conflicted->conflicts[0];
    EXPECT_EQ(c.label, "职位");
    EXPECT_EQ(c.theirs, "经理");
    EXPECT_EQ(c.mine, "总监");
    EXPECT_EQ(c.changedBy, "agent_a");
    EXPECT_TRUE(c.changedAt.isValid());
    EXPECT_EQ(a->contact(id)->values[column("职位")], "经理");
    // Saving again from what the conflict showed writes over it.
    auto again = b->save(id, {{"职位", c.theirs, "总监"}});
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->conflicts.empty());
    EXPECT_EQ(a->contact(id)->values[column("职位")], "总监");
    // The history names who changed what.
    auto history = a->connection().exec(
        "SELECT label, old_value, new_value, changed_by FROM customer_notes.history"
        " WHERE contact_id = $1 ORDER BY id",
        {QString::number(id)});
    ASSERT_TRUE(history);
    ASSERT_EQ(history->count(), 3);
    EXPECT_EQ(history->text(0, 3), "agent_a");
    EXPECT_EQ(history->text(2, 1), "经理");
    EXPECT_EQ(history->text(2, 2), "总监");
    EXPECT_EQ(history->text(2, 3), "agent_b");
}

// Callers queue the work when the connection broke and report anything else: the failure's
// code must say which.
TEST(PgConnection, AFailuresCodeIsTheServersSqlStateUnlessTheConnectionBroke)
{
    auto opened = PgConnection::open(agent("a").connectionParameters());
    ASSERT_TRUE(opened) << opened.status().error;
    PgConnection &c = **opened;

    const auto refused = c.exec("SELECT * FROM customer_notes.no_such_table");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.status().code, "42P01") << refused.status().error;

    const auto ended = c.exec("SELECT pg_terminate_backend(pg_backend_pid())");
    ASSERT_FALSE(ended);
    EXPECT_TRUE(ended.status().is(kConnectionLost))
        << ended.status().code << ": " << ended.status().error;
}

TEST(TeamStore, EditingTheNameRenamesTheContact)
{
    auto a = openAs("a");
    ASSERT_TRUE(a);
    const QString before = uniqueName("赵六");
    auto zhao = a->findOrAppend(before);
    ASSERT_TRUE(answered(zhao));
    const qint64 id = zhao->id;
    const QString after = before + "先生";
    ASSERT_TRUE(answered(a->save(id, {{"微信", before, after}})));
    EXPECT_EQ(a->find(after)->value().id, id);
    EXPECT_FALSE(a->find(before)->has_value());
}

TEST(TeamStore, RefusedConnectionsSayWhyInTheAgentsWords)
{
    struct Case {
        const char *what;
        std::function<void(team::TeamSettings &)> spoil;
        const char *told;
    };
    const Case cases[] = {
        {"wrong password", [](team::TeamSettings &s) { s.password = "not-it"; },
         "登录名或密码不对"},
        {"unknown role", [](team::TeamSettings &s) { s.user = "nobody_here"; }, "登录名或密码不对"},
        {"missing authority file", [](team::TeamSettings &s) { s.caFile = "/nonexistent/ca.pem"; },
         "找不到用来验证团队服务器证书"},
        {"another authority",
         [](team::TeamSettings &s) {
             s.caFile = team_test::hostPath("/etc/ssl/certs/ca-certificates.crt");
         },
         "证书无法验证"},
        {"wrong database", [](team::TeamSettings &s) { s.database = "no_such_db"; },
         "没有这个数据库"},
    };
    for (const Case &c : cases) {
        team::TeamSettings settings = agent("a");
        c.spoil(settings);
        const auto opened = TeamStore::open(settings.connectionParameters());
        ASSERT_FALSE(opened) << c.what;
        const QString told = describeFailure(opened.status());
        EXPECT_TRUE(told.contains(QString::fromUtf8(c.told)))
            << c.what << ": " << told.toStdString();
        // libpq's words follow once
        EXPECT_TRUE(told.contains(QString::fromStdString(opened.status().error))) << c.what;
    }
}

// Records what a listener reports, for the test thread to wait on.
class ListenerLog {
public:
    TeamListener::Events events()
    {
        TeamListener::Events e;
        e.changed = [this](qint64 id, const QString &who, int) {
            std::lock_guard<std::mutex> g(lock);
            heard.emplace_back(id, who);
            arrived.notify_all();
        };
        e.reachability = [this](const cn::Status &reached) {
            std::lock_guard<std::mutex> g(lock);
            states.push_back(reached.ok);
            arrived.notify_all();
        };
        return e;
    }
    template <typename F> bool waitFor(F condition)
    {
        std::unique_lock<std::mutex> g(lock);
        return arrived.wait_for(g, std::chrono::seconds(15), condition);
    }
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<std::pair<qint64, QString>> heard;
    std::vector<bool> states;
};

TEST(TeamListener, HearsAColleaguesSaveWithinASecond)
{
    auto [a, b, id] = twoAgentsOn("陈七");
    ASSERT_NE(id, 0);
    ListenerLog log;
    TeamListener listener(agent("a").connectionParameters(), log.events());
    ASSERT_TRUE(log.waitFor([&] { return !log.states.empty(); }));
    EXPECT_TRUE(log.states[0]);

    const auto saved = std::chrono::steady_clock::now();
    ASSERT_TRUE(answered(b->save(id, {{"职位", "", "主任"}})));
    ASSERT_TRUE(log.waitFor([&] { return !log.heard.empty(); }));
    EXPECT_LT(std::chrono::steady_clock::now() - saved, std::chrono::seconds(1));
    EXPECT_EQ(log.heard[0].first, id);
    EXPECT_EQ(log.heard[0].second, "agent_b");
}

TEST(TeamServerGone, TheListenerSaysOnceWhenTheServerGoesAndComesBack)
{
    ListenerLog log;
    TeamListener listener(agent("a").connectionParameters(), log.events(),
                          std::chrono::milliseconds(200));
    ASSERT_TRUE(log.waitFor([&] { return !log.states.empty(); }));
    team_test::haltServer();
    EXPECT_TRUE(log.waitFor([&] { return log.states.size() >= 2; }));
    team_test::resumeServer();
    EXPECT_TRUE(log.waitFor([&] { return log.states.size() >= 3; }));
    EXPECT_EQ(log.states, (std::vector<bool>{true, false, true}));
}

TEST(TeamWorkbook, ImportMergesByNameAndNeverOverwritesAStoredValueUnseen)
{
    auto a = openAs("a");
    auto b = openAs("b");
    ASSERT_TRUE(a && b);
    const QString zhang = uniqueName("张三");
    const QString li = uniqueName("李四");
    auto known = b->findOrAppend(zhang);
    ASSERT_TRUE(answered(known));
    ASSERT_TRUE(answered(b->save(known->id, {{"职位", "", "经理"}})));

    auto book = xlsx::Workbook::create();
    xlsx::Worksheet &sheet = book->activeSheet();
    sheet.appendRow({"微信", "职位", "电话", "生日"});
    sheet.appendRow({QString(zhang).insert(1, ' ').toStdString(), "主任", "110", ""});
    sheet.appendRow({li.toStdString(), "经理", "", "1990-05-06"});
    sheet.appendRow({"", "无名", "", ""});
    const ImportReport report = importSheet(*a, sheet);
    EXPECT_TRUE(report.status) << report.status.shown();
    EXPECT_EQ(report.contactsAdded, 1);
    EXPECT_EQ(report.valuesWritten, 3); // 张三's 电话, 李四's 职位 and 生日
    ASSERT_EQ(report.differing.size(), 1u);
    EXPECT_EQ(report.differing[0].contact, zhang); // as the store spells it
    EXPECT_EQ(report.differing[0].stored, "经理");
    EXPECT_EQ(report.differing[0].inWorkbook, "主任");

    auto labels = a->labels();
    ASSERT_TRUE(answered(labels));
    const int birthday = labels->indexOf("生日");
    ASSERT_GT(birthday, 0);
    auto zhangNow = a->find(zhang);
    EXPECT_EQ(zhangNow->value().values[column("职位")], "经理");
    EXPECT_EQ(zhangNow->value().values[column("电话")], "110");
    EXPECT_EQ(a->find(li)->value().values[birthday], "1990-05-06");

    // The snapshot holds every contact under the store's labels, and reads back.
    QTemporaryDir dir;
    const QString path = dir.filePath("datas/团队快照.xlsx");
    EXPECT_TRUE(writeSnapshot(*a, path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    auto read = xlsx::Workbook::open(file.readAll().toStdString());
    const xlsx::Worksheet &snapshot = read->activeSheet();
    EXPECT_EQ(snapshot.cell(1, 1).text, "微信");
    bool foundLi = false;
    for (int row = 2; row <= snapshot.maxRow(); ++row)
        if (snapshot.cell(row, 1).text == li.toStdString())
            foundLi = snapshot.cell(row, birthday + 1).text == "1990-05-06";
    EXPECT_TRUE(foundLi);
}
