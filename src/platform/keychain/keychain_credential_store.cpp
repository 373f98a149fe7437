#include "keychain_credential_store.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEventLoop>
#include <QTimer>
#include <qt5keychain/keychain.h>

namespace platform {

namespace {

struct JobOutcome {
    QKeychain::Error error = QKeychain::OtherError;
    QString message;
};

// Runs the job to its end or to the time limit.
JobOutcome finish(QKeychain::Job &job, std::chrono::milliseconds timeout)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    bool done = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    job.start();
    if (!done)
        loop.exec();
    if (!done)
        return {QKeychain::OtherError, QStringLiteral("系统凭据存储没有回应")};
    return {job.error(), job.errorString()};
}

std::string describe(const JobOutcome &outcome)
{
    if (outcome.error == QKeychain::NoBackendAvailable)
        return "这个会话里没有运行系统凭据存储（Secret Service）";
    return ("系统凭据存储出错（" + outcome.message + "）").toStdString();
}

} // namespace

// Asks the session bus whether a store runs or can be started, without touching any
// entry (a read could prompt the user to unlock the keyring).
Status KeychainCredentialStore::available()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // The bus's own error names sockets and addresses, which tell the user nothing.
        const std::string why = "这个会话没有 D-Bus 会话总线";
        return Status::failure(why).told(why);
    }
    const QStringList stores = {QStringLiteral("org.freedesktop.secrets"),
                                QStringLiteral("org.kde.kwalletd5"),
                                QStringLiteral("org.kde.kwalletd")};
    QDBusConnectionInterface *names = bus.interface();
    const QStringList startable = names->activatableServiceNames();
    for (const QString &store : stores)
        if (names->isServiceRegistered(store) || startable.contains(store))
            return Status::success();
    const std::string why = "这个会话里没有运行系统凭据存储（Secret Service）";
    return Status::failure(why).told(why);
}

std::optional<std::string> KeychainCredentialStore::read(const std::string &name)
{
    QKeychain::ReadPasswordJob job(service);
    job.setKey(QString::fromStdString(name));
    if (finish(job, timeout).error != QKeychain::NoError)
        return std::nullopt;
    return job.textData().toStdString();
}

Status KeychainCredentialStore::write(const std::string &name, const std::string &secret)
{
    QKeychain::WritePasswordJob job(service);
    job.setKey(QString::fromStdString(name));
    job.setTextData(QString::fromStdString(secret));
    const JobOutcome outcome = finish(job, timeout);
    return outcome.error == QKeychain::NoError ? Status::success()
                                               : Status::failure(describe(outcome));
}

Status KeychainCredentialStore::remove(const std::string &name)
{
    QKeychain::DeletePasswordJob job(service);
    job.setKey(QString::fromStdString(name));
    const JobOutcome outcome = finish(job, timeout);
    const bool ok =
        outcome.error == QKeychain::NoError || outcome.error == QKeychain::EntryNotFound;
    return ok ? Status::success() : Status::failure(describe(outcome));
}

CredentialStore &systemCredentialStore()
{
    static KeychainCredentialStore store(QStringLiteral("customer-notes"));
    return store;
}

} // namespace platform
