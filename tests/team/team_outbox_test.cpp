// The outbox and the contact cache of the team store, on real files.
#include "codes/team/team_outbox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace team;

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(TeamOutbox, KeepsEditsAcrossARestartFoldingEachLabelToItsFirstStartAndLastValue)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("team-outbox.json");
    {
        TeamOutbox outbox(path);
        EXPECT_TRUE(outbox.load());
        EXPECT_TRUE(outbox.add("张三", 7, {{"职位", "经理", "主任"}, {"电话", "", "110"}}));
        EXPECT_TRUE(outbox.add("张 三", 7, {{"职位", "主任", "总监"}}));
    }
    TeamOutbox again(path);
    EXPECT_TRUE(again.load());
    ASSERT_EQ(again.entries().size(), 2u);
    const auto edits = again.editsOf("张三");
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_EQ(edits[0].label, "职位");
    EXPECT_EQ(edits[0].from, "经理");
    EXPECT_EQ(edits[0].to, "总监");
    EXPECT_EQ(again.entries()[0].contactId, 7);
    EXPECT_TRUE(again.editsOf("李四").empty());

    EXPECT_TRUE(again.replace({again.entries()[1]}));
    TeamOutbox third(path);
    third.load();
    ASSERT_EQ(third.entries().size(), 1u);
    EXPECT_EQ(third.entries()[0].edit.label, "电话");
}

TEST(TeamOutbox, ADamagedFileIsMovedAsideAndAFailedWriteChangesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("team-outbox.json");
    QFile damaged(path);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("{\"entries\": [ {\"contact\": ");
    damaged.close();
    TeamOutbox outbox(path);
    const cn::Status loaded = outbox.load();
    EXPECT_FALSE(loaded);
    EXPECT_NE(loaded.message.find("已移到"), std::string::npos) << loaded.message;
    EXPECT_TRUE(outbox.empty());
    const QStringList aside = QDir(dir.path()).entryList({"team-outbox.json.damaged-*"});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(bytesOf(dir.filePath(aside[0])), QByteArray("{\"entries\": [ {\"contact\": "));

    // A folder that is a file: nothing can be written there.
    QFile blocker(dir.filePath("datas"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TeamOutbox unwritable(dir.filePath("datas/team-outbox.json"));
    unwritable.load();
    const cn::Status added = unwritable.add("张三", 0, {{"职位", "", "主任"}});
    EXPECT_FALSE(added);
    EXPECT_FALSE(added.shown().empty());
    EXPECT_TRUE(unwritable.empty());
}

TEST(TeamCache, FindsByNameOrKeyKeepsTheNewestAndSurvivesARestart)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("team-cache.json");
    {
        TeamCache cache(path);
        cache.load();
        cache.setLabels({"微信", "职位"});
        for (int i = 0; i < 2100; ++i)
            cache.remember(
                {i + 1, QStringLiteral("客户%1").arg(i), {QStringLiteral("客户%1").arg(i), "x"}});
        cache.remember({5000, "Ａｍｙ 王", {"Ａｍｙ 王", "经理"}});
        cache.flush();
    }
    TeamCache cache(path);
    cache.load();
    EXPECT_EQ(cache.labels(), (QStringList{"微信", "职位"}));
    EXPECT_FALSE(cache.find("客户0")); // the oldest made room
    ASSERT_TRUE(cache.find("客户2099"));
    auto amy = cache.find("Amy王");
    ASSERT_TRUE(amy);
    EXPECT_EQ(amy->id, 5000);
    EXPECT_EQ(amy->values[1], "经理");
}
