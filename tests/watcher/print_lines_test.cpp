// Printed lines reach a pipe whole and at once, even when two threads print together.
// The test runs itself as the printing child: "print_lines_test --child".

#include "codes/common/console.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <iostream>
#include <thread>

namespace {

constexpr int kLinesPerThread = 2000;
char *selfPath = nullptr;

int runChild()
{
    auto printMany = [](char who) {
        for (int i = 0; i < kLinesPerThread; ++i)
            printLine(QStringLiteral("%1 %2 客户备注 %3")
                          .arg(QChar(who))
                          .arg(i)
                          .arg(QString(40, QChar(who))));
    };
    std::thread gui(printMany, 'g');
    std::thread watcher(printMany, 'w');
    gui.join();
    watcher.join();
    printLine(QStringLiteral("waiting"));
    std::string line;
    std::getline(std::cin, line); // the parent must see every line before it answers
    return 0;
}

TEST(PrintedLines, ArriveWholeAndAtOnceFromTwoThreads)
{
    QProcess child;
    child.start(QString::fromLocal8Bit(selfPath), {QStringLiteral("--child")});
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray output;
    while (!output.contains("waiting\n")) {
        ASSERT_TRUE(child.waitForReadyRead(10000)) << "the lines were not flushed";
        output += child.readAllStandardOutput();
    }
    child.write("done\n");
    ASSERT_TRUE(child.waitForFinished(10000));

    const QStringList lines =
        QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2 * kLinesPerThread + 1);
    const QRegularExpression whole(QStringLiteral("^([gw]) (\\d+) 客户备注 \\1{40}$"));
    int next[2] = {0, 0};
    for (int i = 0; i + 1 < lines.size(); ++i) {
        const auto match = whole.match(lines[i]);
        ASSERT_TRUE(match.hasMatch()) << "broken line: " << lines[i].toStdString();
        int &expected = next[match.captured(1) == QLatin1String("w")];
        EXPECT_EQ(match.captured(2).toInt(), expected++);
    }
    EXPECT_EQ(lines.last(), QStringLiteral("waiting"));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0)
        return runChild();
    QCoreApplication app(argc, argv);
    selfPath = argv[0];
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
