// The team store as the record view uses it, against the real server: colleagues' saves
// heard, and a server that goes away mid-session, with the outbox surviving a restart.
#include "codes/team/team_contacts.h"
#include "team_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace team;
using team_test::agent;
using team_test::uniqueName;

namespace {

const QStringList kLabels{"微信", "姓名", "职位", "电话"};

// Pumps events until `done` or 15 s.
template <typename F> bool eventually(F done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 15000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}

std::unique_ptr<TeamStore> colleague()
{
    auto store = TeamStore::open(agent("b").connectionParameters());
    if (!store)
        return nullptr;
    (*store)->addMissingLabels(kLabels);
    return std::move(*store);
}

int column(const QString &label)
{
    return kLabels.indexOf(label);
}

// Connects, shows `name` and saves its 职位 as "经理", then stops the server and waits until
// `mine` has noticed. The contact's id, 0 when a step failed.
qint64 savedThenServerGone(TeamContacts &mine, const QString &name)
{
    if (!mine.waitUntilReachable(15000))
        return 0;
    auto shown = mine.show(name);
    if (!mine.save(shown, {{"职位", "", "经理"}}).status)
        return 0;
    team_test::haltServer();
    return eventually([&] { return !mine.reachable(); }) ? shown.contact.id : 0;
}

template <typename T> bool answered_ok(const cn::Result<T> &outcome)
{
    return bool(outcome);
}

} // namespace

TEST(TeamContacts, AColleaguesSaveIsHeardWithinASecondAndOwnSavesAreNot)
{
    QTemporaryDir dir;
    auto b = colleague();
    ASSERT_TRUE(b);
    TeamContacts mine(agent("a"), dir.path());
    ASSERT_TRUE(mine.waitUntilReachable(15000)) << mine.stateNotice().toStdString();
    const auto shown = mine.show(uniqueName("张三"));
    ASSERT_EQ(shown.source, TeamContacts::Source::Server);
    ASSERT_NE(shown.contact.id, 0);
    QSignalSpy heard(&mine, &TeamContacts::contactChanged);

    const auto saved = mine.save(shown, {{"职位", "", "主任"}});
    EXPECT_EQ(saved.saved, QStringList{"职位"});
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(answered_ok(b->save(shown.contact.id, {{"电话", "", "110"}})));
    ASSERT_TRUE(eventually([&] { return heard.count() > 0; }));
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_EQ(heard.count(), 1); // its own save was not announced to itself
    EXPECT_EQ(heard[0][0].toLongLong(), shown.contact.id);
    EXPECT_EQ(heard[0][1].toString(), "agent_b");
}

TEST(TeamContacts, AServerGoneMidSessionQueuesSavesThatReachItAfterARestart)
{
    QTemporaryDir dir;
    const QString name = uniqueName("李四");
    const QString fresh = uniqueName("新客户");
    qint64 id = 0;
    {
        TeamContacts mine(agent("a"), dir.path());
        id = savedThenServerGone(mine, name);
        ASSERT_NE(id, 0);
        EXPECT_FALSE(mine.stateNotice().isEmpty());
        // What was seen is shown, marked as from the cache; edits wait in the outbox.
        auto cached = mine.show(name);
        EXPECT_EQ(cached.source, TeamContacts::Source::Cache);
        EXPECT_EQ(cached.contact.values[column("职位")], "经理");
        const auto queued = mine.save(cached, {{"职位", "经理", "总经理"}, {"电话", "", "119"}});
        EXPECT_TRUE(queued.queued);
        EXPECT_TRUE(queued.status) << queued.status.shown();
        auto unseen = mine.show(fresh);
        EXPECT_EQ(unseen.source, TeamContacts::Source::NotSeen);
        EXPECT_TRUE(mine.save(unseen, {{"职位", "", "顾问"}}).queued);
        EXPECT_EQ(mine.queuedEdits(), 3);
        auto again = mine.show(name);
        ASSERT_EQ(again.pending.size(), 2u); // the table shows them as not yet saved
    }                                        // the program ends while the server is away

    team_test::resumeServer();
    TeamContacts restarted(agent("a"), dir.path());
    QSignalSpy sent(&restarted, &TeamContacts::outboxSent);
    ASSERT_TRUE(restarted.waitUntilReachable(15000));
    ASSERT_TRUE(eventually([&] { return sent.count() > 0; }));
    EXPECT_EQ(sent[0][0].toInt(), 3);
    EXPECT_EQ(restarted.queuedEdits(), 0);
    auto b = colleague();
    auto now = b->contact(id);
    ASSERT_TRUE(now);
    EXPECT_EQ(now->values[column("职位")], "总经理");
    EXPECT_EQ(now->values[column("电话")], "119");
    auto created = b->find(fresh);
    ASSERT_TRUE(created && *created);
    EXPECT_EQ((*created)->values[column("职位")], "顾问");
}

TEST(TeamContacts, AQueuedEditAColleagueOvertookIsHeldUntilSavedKnowingly)
{
    QTemporaryDir dir;
    const QString name = uniqueName("王五");
    qint64 id = 0;
    {
        TeamContacts mine(agent("a"), dir.path());
        id = savedThenServerGone(mine, name);
        ASSERT_NE(id, 0);
        ASSERT_TRUE(mine.save(mine.show(name), {{"职位", "经理", "主任"}}).queued);
    }
    team_test::resumeServer();
    // A colleague changes the same label before this program is back.
    auto b = colleague();
    ASSERT_TRUE(b);
    ASSERT_TRUE(answered_ok(b->save(id, {{"职位", "经理", "总监"}})));

    TeamContacts mine(agent("a"), dir.path());
    QSignalSpy sent(&mine, &TeamContacts::outboxSent);
    ASSERT_TRUE(eventually([&] { return sent.count() > 0; }));
    const auto held = sent[0][1].value<std::vector<TeamContacts::HeldEdit>>();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].conflict.changedBy, "agent_b");
    EXPECT_EQ(held[0].conflict.theirs, "总监");
    EXPECT_EQ(b->contact(id)->values[column("职位")], "总监");

    // The table shows the held edit, now starting from the colleague's value; saving it
    // again writes it over knowingly.
    auto again = mine.show(name);
    ASSERT_EQ(again.pending.size(), 1u);
    EXPECT_EQ(again.pending[0].from, "总监");
    EXPECT_EQ(again.pending[0].to, "主任");
    const auto saved = mine.save(again, again.pending);
    EXPECT_EQ(saved.saved, QStringList{"职位"});
    EXPECT_EQ(mine.queuedEdits(), 0);
    EXPECT_EQ(b->contact(id)->values[column("职位")], "主任");
}
