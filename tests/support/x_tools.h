#pragma once
// Driving the real program under X11 from a test the way a user does: xdotool for the mouse
// and keys, xwininfo for where a window is, and waiting with the test's event loop running.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QThread>
#include <functional>

namespace xtools {

inline bool waitFor(const std::function<bool()> &condition, int limitMs = 20000)
{
    QDeadlineTimer deadline(limitMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(50);
    }
    return true;
}

// The tool's standard output, trimmed.
inline QString run(const QString &tool, const QStringList &args)
{
    QProcess process;
    process.start(tool, args);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The first visible window titled exactly `title`, 0 when none.
inline qulonglong windowTitled(const QString &title)
{
    const QString found = run("xdotool", {"search", "--onlyvisible", "--name",
                                          "^" + QRegularExpression::escape(title) + "$"});
    return found.isEmpty() ? 0 : found.split('\n').first().toULongLong();
}

// The client area in root coordinates (xwininfo's, which allows for the frame).
inline QRect geometryOf(qulonglong window)
{
    QRect rect;
    for (const QString &line : run("xwininfo", {"-id", QString::number(window)}).split('\n')) {
        const int value = line.section(':', 1).trimmed().toInt();
        if (line.contains("Absolute upper-left X:"))
            rect.moveLeft(value);
        else if (line.contains("Absolute upper-left Y:"))
            rect.moveTop(value);
        else if (line.contains("Width:"))
            rect.setWidth(value);
        else if (line.contains("Height:"))
            rect.setHeight(value);
    }
    return rect;
}

inline void click(const QPoint &at)
{
    // A synced move to where the pointer already is would wait for motion that never comes.
    run("xdotool", {"mousemove", "0", "0"});
    run("xdotool",
        {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

} // namespace xtools
