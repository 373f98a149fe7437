#include "fake_chat_process.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>

namespace {

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

QString FakeChatProcess::defaultProgram()
{
    const QString here = QCoreApplication::applicationDirPath();
    for (const QString &candidate :
         {here + QStringLiteral("/fake_chat"), here + QStringLiteral("/../fake_chat")}) {
        if (QFileInfo(candidate).isExecutable())
            return candidate;
    }
    return QStringLiteral("fake_chat");
}

FakeChatProcess::~FakeChatProcess()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool FakeChatProcess::start(const Options &options, const QString &program,
                            std::chrono::milliseconds limit)
{
    QStringList args{QStringLiteral("--window-title"), options.title,
                     QStringLiteral("--wm-class"),     options.wmClass,
                     QStringLiteral("--rect"),         rectText(options.rect)};
    if (!options.contact.isEmpty())
        args << QStringLiteral("--contact") << options.contact << QStringLiteral("--contact-region")
             << rectText(options.contactRegion);
    if (!options.recordFile.isEmpty())
        args << QStringLiteral("--record") << options.recordFile;
    recordFile_ = options.recordFile;
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(program, args);
    if (!process_.waitForStarted(int(limit.count()))) {
        error_ = QStringLiteral("cannot start %1: %2").arg(program, process_.errorString());
        return false;
    }
    QString ready;
    if (!waitForLine(QStringLiteral("ready "), limit, &ready))
        return false;
    window_ = ready.mid(6).toULongLong();
    return window_ != 0;
}

bool FakeChatProcess::command(const QString &line, std::chrono::milliseconds limit)
{
    process_.write((line + QLatin1Char('\n')).toUtf8());
    return waitForLine(QStringLiteral("ok ") + line, limit, nullptr);
}

QStringList FakeChatProcess::recorded() const
{
    QFile file(recordFile_);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool FakeChatProcess::waitForLine(const QString &prefix, std::chrono::milliseconds limit,
                                  QString *line)
{
    QDeadlineTimer deadline(limit);
    for (;;) {
        int end;
        while ((end = output_.indexOf('\n')) >= 0) {
            const QString next = QString::fromUtf8(output_.left(end));
            output_.remove(0, end + 1);
            if (next.startsWith(prefix)) {
                if (line)
                    *line = next;
                return true;
            }
        }
        if (deadline.hasExpired() || process_.state() == QProcess::NotRunning) {
            error_ = QStringLiteral("fake_chat did not answer \"%1\"").arg(prefix);
            return false;
        }
        process_.waitForReadyRead(
            int(qMax<qint64>(1, qMin<qint64>(deadline.remainingTime(), 100))));
        output_ += process_.readAllStandardOutput();
    }
}
