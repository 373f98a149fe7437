// The notes table in team mode against the real server: the contact comes from the store,
// a save writes only the edited labels, a colleague's change of the same label is kept
// back and named, and a colleague's save refreshes the table, keeping unsaved edits.
#include "codes/team/team_store.h"
#include "main_window_fixture.h"
#include "team_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

using namespace team;
using team_test::agent;
using team_test::uniqueName;

namespace {

const QStringList kLabels{"微信", "姓名", "职位", "电话"};

template <typename F> bool eventually(F done, int ms = 15000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}

// The program's team settings for agent "a", through the environment as scripts set them.
class TeamMode : public ::testing::Test {
protected:
    void SetUp() override
    {
        const TeamSettings a = agent("a");
        qputenv("CN_TEAM", "on");
        qputenv("CN_TEAM_HOST", a.host.toUtf8());
        qputenv("CN_TEAM_PORT", QByteArray::number(a.port));
        qputenv("CN_TEAM_DATABASE", a.database.toUtf8());
        qputenv("CN_TEAM_USER", a.user.toUtf8());
        qputenv("CN_TEAM_PASSWORD", a.password.toUtf8());
        qputenv("CN_TEAM_CA_FILE", a.caFile.toUtf8());
        auto opened = TeamStore::open(agent("b").connectionParameters());
        ASSERT_TRUE(opened) << opened.status().error;
        colleague = std::move(*opened);
        colleague->addMissingLabels(kLabels);
    }
    void TearDown() override
    {
        for (const char *v : {"CN_TEAM", "CN_TEAM_HOST", "CN_TEAM_PORT", "CN_TEAM_DATABASE",
                              "CN_TEAM_USER", "CN_TEAM_PASSWORD", "CN_TEAM_CA_FILE"})
            qunsetenv(v);
    }
    // Starts the program's window and shows `name` once the server answered.
    Init_window_main &showing(const QString &name)
    {
        Init_window_main &c = f.start();
        EXPECT_TRUE(eventually([&] { return c.teamContacts->reachable(); }));
        c.showContact(name);
        return c;
    }
    int row(const QString &label) const { return f.labels().indexOf(label); }
    QString stored(qint64 id, const QString &label)
    {
        auto contact = colleague->contact(id);
        return contact ? contact->values.value(colleague->labels()->indexOf(label)) : "?";
    }

    MainWindowFixture f; // no workbook: the team's store is the record
    std::unique_ptr<TeamStore> colleague;
};

} // namespace

TEST_F(TeamMode, TheTableShowsTheStoresContactAndSavesOnlyTheEditedLabel)
{
    const QString name = uniqueName("张三");
    auto known = colleague->findOrAppend(name);
    ASSERT_TRUE(known);
    ASSERT_TRUE(colleague->save(known->id, {{"职位", "", "经理"}, {"电话", "", "110"}}));
    Init_window_main &c = showing(name);
    EXPECT_EQ(f.labels().mid(0, 4), kLabels);
    EXPECT_EQ(f.values().value(row("职位")), "经理");
    EXPECT_EQ(f.values().value(row("电话")), "110");

    f.edit(row("职位"), "主任");
    c.save();
    EXPECT_EQ(f.remark(), "已保存");
    EXPECT_EQ(stored(known->id, "职位"), "主任");
    auto history = colleague->connection().exec(
        "SELECT label, changed_by FROM customer_notes.history WHERE contact_id = $1 ORDER BY id",
        {QString::number(known->id)});
    ASSERT_EQ(history->count(), 3); // the colleague's two and this one
    EXPECT_EQ(history->text(2, 0), "职位");
    EXPECT_EQ(history->text(2, 1), "agent_a");
}

TEST_F(TeamMode, AColleaguesChangeOfTheSameLabelIsKeptBackNamedAndWrittenOnlyKnowingly)
{
    const QString name = uniqueName("李四");
    Init_window_main &c = showing(name);
    const qint64 id = c.teamStore->shownId();
    ASSERT_NE(id, 0);
    ASSERT_TRUE(colleague->save(id, {{"职位", "", "总监"}}));
    // The colleague's save refreshes the table; type over it from the old value instead.
    ASSERT_TRUE(eventually([&] { return f.values().value(row("职位")) == "总监"; }));
    ASSERT_TRUE(colleague->save(id, {{"职位", "总监", "经理"}})); // and changes it once more
    f.edit(row("职位"), "主任");
    f.edit(row("电话"), "119");
    // Saved before the second refresh is served (no events ran since): the table's base still
    // holds 总监, so 职位 is kept back and 电话 saved.
    c.save();
    EXPECT_EQ(stored(id, "电话"), "119");
    EXPECT_EQ(stored(id, "职位"), "经理");
    EXPECT_TRUE(f.remark().contains("agent_b")) << f.remark().toStdString();
    EXPECT_TRUE(f.remark().contains("经理")) << f.remark().toStdString();
    EXPECT_EQ(f.values().value(row("职位")), "主任"); // the edit stays in the table
    c.save();                                         // knowingly
    EXPECT_EQ(stored(id, "职位"), "主任");
}

TEST_F(TeamMode, AColleaguesSaveRefreshesTheTableWithinASecondKeepingUnsavedEdits)
{
    const QString name = uniqueName("王五");
    Init_window_main &c = showing(name);
    const qint64 id = c.teamStore->shownId();
    f.edit(row("电话"), "120"); // unsaved
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(colleague->save(id, {{"职位", "", "顾问"}}));
    ASSERT_TRUE(eventually([&] { return f.values().value(row("职位")) == "顾问"; }, 5000));
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_EQ(f.values().value(row("电话")), "120");
    EXPECT_TRUE(f.remark().contains("agent_b")) << f.remark().toStdString();
    EXPECT_TRUE(f.printed.join('\n').contains("已由 agent_b 更新"));
    c.save();
    EXPECT_EQ(stored(id, "电话"), "120");
    EXPECT_EQ(stored(id, "职位"), "顾问");
}
