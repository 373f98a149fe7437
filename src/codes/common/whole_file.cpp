#include "codes/common/whole_file.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

namespace {

// How long a refused rename is tried again: long enough to outlast a scanner's or a test's
// look at the file, short enough that a file held open for good (Excel) is reported soon.
constexpr qint64 kReplaceRetryMs = 1000;
constexpr unsigned long kReplacePauseMs = 20;

WholeFileFailure writeOnce(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {WholeFileFailure::Step::Create, file.errorString()};
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return {WholeFileFailure::Step::Write, why};
    }
    if (!file.commit())
        return {WholeFileFailure::Step::Replace, file.errorString()};
    return {};
}

} // namespace

WholeFileFailure replaceWholeFile(const QString &path, const QByteArray &bytes)
{
    QElapsedTimer tried;
    tried.start();
    for (;;) {
        // A failed commit removes its temporary file, so each attempt writes afresh.
        WholeFileFailure failure = writeOnce(path, bytes);
        if (failure.step != WholeFileFailure::Step::Replace || tried.elapsed() >= kReplaceRetryMs)
            return failure;
        QThread::msleep(kReplacePauseMs);
    }
}

QString writeWholeFile(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return QStringLiteral("cannot create folder %1").arg(info.absolutePath());
    return replaceWholeFile(path, bytes).why;
}
