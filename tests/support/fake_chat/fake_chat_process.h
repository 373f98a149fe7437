#pragma once
// Runs the stand-in chat application (fake_chat) for a test or a benchmark and talks to it
// over its standard input and output.

#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>

class FakeChatProcess {
public:
    struct Options {
        QString title;
        QString wmClass; // "instance,class", or one name for both
        QRect rect{100, 50, 800, 600};
        QString contact; // drawn in contactRegion, client coordinates
        QRect contactRegion;
        QString recordFile;
    };

    // fake_chat beside this program or one folder up (benchmarks live in build/bench).
    static QString defaultProgram();

    FakeChatProcess() = default;
    FakeChatProcess(const FakeChatProcess &) = delete;
    FakeChatProcess &operator=(const FakeChatProcess &) = delete;
    ~FakeChatProcess();

    // Starts it and waits until its window is shown; false with `error()` set otherwise.
    bool start(const Options &options, const QString &program = defaultProgram(),
               std::chrono::milliseconds limit = std::chrono::seconds(20));
    std::uintptr_t window() const { return window_; }
    // One command ("move 10 20", "name 张三", "activate", ...), waiting for its answer.
    bool command(const QString &line, std::chrono::milliseconds limit = std::chrono::seconds(10));
    // The record file's lines ("paste ...", "enter ...", "ctrl+enter ...").
    QStringList recorded() const;
    QString error() const { return error_; }

private:
    bool waitForLine(const QString &prefix, std::chrono::milliseconds limit, QString *line);

    QProcess process_;
    QString recordFile_;
    QByteArray output_;
    std::uintptr_t window_ = 0;
    QString error_;
};
