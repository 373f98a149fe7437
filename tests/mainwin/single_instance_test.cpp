// One running copy per user and data folder, with real locks and local sockets (a lock file
// on Linux, a named mutex under Wine); copies in one process stand for separate starts.

#include "codes/shell/single_instance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <future>
#include <gtest/gtest.h>

namespace {

TEST(SingleInstance, ALaterCopyOfTheSameFolderAsksTheFirstToShowItself)
{
    QTemporaryDir folder;
    SingleInstance first(folder.path());
    ASSERT_TRUE(first.claim());
    int shown = 0;
    QObject::connect(&first, &SingleInstance::anotherCopyStarted, [&] { ++shown; });

    // The same folder under another spelling is still the same folder.
    SingleInstance later(folder.path() + QStringLiteral("/."));
    ASSERT_FALSE(later.claim());
    // Asked from a thread of its own: the first copy answers from this thread's event loop.
    std::future<bool> asked =
        std::async(std::launch::async, [&] { return later.askRunningCopyToShow(); });
    QElapsedTimer waited;
    waited.start();
    while (asked.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready &&
           waited.elapsed() < 20000)
        QCoreApplication::processEvents();
    ASSERT_EQ(asked.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_TRUE(asked.get());
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, 1);
}

TEST(SingleInstance, AnotherDataFolderRunsBesideIt)
{
    QTemporaryDir one, other;
    SingleInstance first(one.path());
    ASSERT_TRUE(first.claim());
    SingleInstance beside(other.path());
    EXPECT_TRUE(beside.claim());
    EXPECT_NE(SingleInstance::keyFor(one.path()), SingleInstance::keyFor(other.path()));
}

TEST(SingleInstance, TheLockGoesWithTheCopyThatHeldIt)
{
    QTemporaryDir folder;
    {
        SingleInstance ended(folder.path());
        ASSERT_TRUE(ended.claim());
    }
    SingleInstance next(folder.path());
    EXPECT_TRUE(next.claim());
}

TEST(SingleInstance, WithNoCopyRunningAskingFails)
{
    QTemporaryDir folder;
    SingleInstance alone(folder.path());
    QElapsedTimer waited;
    waited.start();
    EXPECT_FALSE(alone.askRunningCopyToShow());
    EXPECT_LT(waited.elapsed(), 20000);
}

} // namespace
