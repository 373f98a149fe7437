#include "codes/shell/single_instance.h"

#include "codes/common/console.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

const QByteArray kShowRequest = "show\n";
constexpr int kReachMilliseconds = 5000;

QString userIdentity()
{
#ifdef Q_OS_WIN
    wchar_t name[256];
    DWORD size = DWORD(std::size(name));
    if (GetUserNameW(name, &size))
        return QString::fromWCharArray(name);
    return qEnvironmentVariable("USERNAME");
#else
    return QString::number(getuid());
#endif
}

QString canonicalFolder(const QString &folder)
{
    const QFileInfo info(folder);
    QString path =
        info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
#ifdef Q_OS_WIN
    path = path.toLower(); // one folder, however its name is cased
#endif
    return path;
}

} // namespace

SingleInstance::SingleInstance(const QString &dataFolder, QObject *parent)
    : QObject(parent), key(keyFor(dataFolder))
{
    server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server, &QLocalServer::newConnection, this, &SingleInstance::serve);
}

SingleInstance::~SingleInstance()
{
    server.close();
#ifdef Q_OS_WIN
    if (mutex)
        CloseHandle(static_cast<HANDLE>(mutex));
#endif
}

QString SingleInstance::keyFor(const QString &dataFolder)
{
    const QByteArray identity = (userIdentity() + '\n' + canonicalFolder(dataFolder)).toUtf8();
    return QStringLiteral("customer-notes-") +
           QString::fromLatin1(
               QCryptographicHash::hash(identity, QCryptographicHash::Sha256).toHex().left(24));
}

bool SingleInstance::claim()
{
#ifdef Q_OS_WIN
    // "Local\": the user's own session; the key already tells users and folders apart.
    const QString name = QStringLiteral("Local\\") + key;
    HANDLE handle = CreateMutexW(nullptr, FALSE, reinterpret_cast<const wchar_t *>(name.utf16()));
    if (handle && GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(handle);
        return false;
    }
    if (!handle)
        printLine(QStringLiteral("无法建立单实例锁（错误 %1），不检查是否已有副本在运行")
                      .arg(GetLastError()));
    mutex = handle;
#else
    // A lock left by a copy that died is taken over (QLockFile checks its process).
    const QString lockPath = QDir::temp().filePath(key + QStringLiteral(".lock"));
    lockFile = std::make_unique<QLockFile>(lockPath);
    lockFile->setStaleLockTime(0);
    if (!lockFile->tryLock(0)) {
        if (lockFile->error() == QLockFile::LockFailedError)
            return false;
        printLine(QStringLiteral("无法建立单实例锁 %1，不检查是否已有副本在运行")
                      .arg(QDir::toNativeSeparators(lockPath)));
        lockFile.reset();
    }
#endif
    listen();
    return true;
}

void SingleInstance::listen()
{
    // Holding the lock, any socket left under the name is a dead copy's.
    QLocalServer::removeServer(key);
    if (!server.listen(key))
        printLine(QStringLiteral("无法等待后来启动的副本（%1）").arg(server.errorString()));
}

void SingleInstance::serve()
{
    while (QLocalSocket *peer = server.nextPendingConnection()) {
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
            if (!peer->canReadLine())
                return;
            if (peer->readLine() == kShowRequest)
                emit anotherCopyStarted();
            peer->disconnectFromServer();
        });
    }
}

bool SingleInstance::askRunningCopyToShow()
{
#ifdef Q_OS_WIN
    // The running copy may then take the front, which Windows gives only to the front program.
    AllowSetForegroundWindow(ASFW_ANY);
#endif
    // The running copy may have taken the lock and not be listening yet.
    const QDeadlineTimer deadline(kReachMilliseconds);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(key);
        if (socket.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime())))) {
            socket.write(kShowRequest);
            // Answered by the server closing the connection once it has read the request.
            if (socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))) &&
                (socket.state() == QLocalSocket::UnconnectedState ||
                 socket.waitForDisconnected(int(qMax<qint64>(1, deadline.remainingTime())))))
                return true;
        }
        QThread::msleep(100);
    }
    return false;
}
