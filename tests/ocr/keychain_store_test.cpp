// The Linux credential store through QtKeychain: against a real Secret Service
// (gnome-keyring on a private D-Bus session this test starts), and in a session with none.

#include "platform/keychain/keychain_credential_store.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using platform::KeychainCredentialStore;

// A private D-Bus session bus that this process uses; `config` replaces the system's
// session configuration (and with it the services the bus can start).
QByteArray startBus(QProcess &bus, const QString &config = {})
{
    bus.start("dbus-daemon", {config.isEmpty() ? QString("--session") : "--config-file=" + config,
                              "--nofork", "--print-address=1"});
    if (!bus.waitForReadyRead(10000))
        throw std::runtime_error("dbus-daemon did not start");
    const QByteArray address = bus.readLine().trimmed();
    qputenv("DBUS_SESSION_BUS_ADDRESS", address); // before anything connects to a bus
    return address;
}

// A D-Bus session bus with gnome-keyring's Secret Service, unlocked, in a temporary home.
class SecretServiceSession {
public:
    SecretServiceSession()
    {
        const QByteArray address = startBus(bus);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_RUNTIME_DIR", home.path());
        env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromLatin1(address));
        keyring.setProcessEnvironment(env);
        keyring.start("gnome-keyring-daemon", {"--foreground", "--unlock", "--components=secrets"});
        if (!keyring.waitForStarted(10000))
            throw std::runtime_error("gnome-keyring-daemon did not start");
        // It reads the password up to the end of its input before it serves.
        keyring.write("test-password\n");
        keyring.waitForBytesWritten(5000);
        keyring.closeWriteChannel();
    }
    // Our keyring serves once its login collection exists and is unlocked; a request
    // before that finds no collection.
    bool waitUntilReady()
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 15000) {
            // No auto start: the bus would start a second, locked keyring.
            QDBusMessage get = QDBusMessage::createMethodCall(
                "org.freedesktop.secrets", "/org/freedesktop/secrets/collection/login",
                "org.freedesktop.DBus.Properties", "Get");
            get << "org.freedesktop.Secret.Collection"
                << "Locked";
            get.setAutoStartService(false);
            const QDBusReply<QVariant> locked = QDBusConnection::sessionBus().call(get);
            if (locked.isValid() && !locked.value().toBool())
                return true;
            QThread::msleep(50);
        }
        return false;
    }
    ~SecretServiceSession()
    {
        for (QProcess *process : {&keyring, &bus}) {
            process->kill();
            process->waitForFinished(5000);
        }
    }

private:
    QTemporaryDir home;
    QProcess bus;
    QProcess keyring;
};

TEST(SecretService, StoresReadsAndRemovesASecret)
{
    SecretServiceSession session;
    KeychainCredentialStore store("customer-notes-test");
    ASSERT_TRUE(session.waitUntilReady());
    const platform::Status available = store.available();
    ASSERT_TRUE(available) << available.error;

    EXPECT_FALSE(store.read("ocr-secret"));
    const platform::Status first = store.write("ocr-secret", "Sk0Wq9Er8Ty7Ui6Op5As4Df3Gh2Jk1Lz");
    ASSERT_TRUE(first.ok) << first.error;
    EXPECT_EQ(store.read("ocr-secret").value_or(""), "Sk0Wq9Er8Ty7Ui6Op5As4Df3Gh2Jk1Lz");
    ASSERT_TRUE(store.write("ocr-secret", "replaced").ok);
    EXPECT_EQ(store.read("ocr-secret").value_or(""), "replaced");
    ASSERT_TRUE(store.remove("ocr-secret").ok);
    EXPECT_FALSE(store.read("ocr-secret"));
    EXPECT_TRUE(store.remove("ocr-secret").ok) << "removing what is not there is no failure";
}

TEST(BusWithoutStore, SaysNoStoreIsAvailable)
{
    QTemporaryDir dir;
    QFile config(dir.filePath("session.conf"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("<busconfig><type>session</type><listen>unix:tmpdir=" + dir.path().toUtf8() +
                 "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                 "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                 "<allow own=\"*\"/></policy></busconfig>");
    config.close();
    QProcess bus;
    startBus(bus, config.fileName());
    KeychainCredentialStore store("customer-notes-test");
    const platform::Status available = store.available();
    EXPECT_FALSE(available);
    EXPECT_NE(available.message.find("Secret Service"), std::string::npos) << available.message;
    bus.kill();
    bus.waitForFinished(5000);
}

TEST(BareSession, SaysNoStoreIsAvailableAndStoresNothing)
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    KeychainCredentialStore store("customer-notes-test", std::chrono::seconds(5));
    const platform::Status available = store.available();
    EXPECT_FALSE(available);
    EXPECT_EQ(available.message, "这个会话没有 D-Bus 会话总线"); // not the bus's raw error
    const platform::Status written = store.write("ocr-secret", "secret");
    EXPECT_FALSE(written.ok);
    EXPECT_EQ(written.error.find("secret\""), std::string::npos);
    EXPECT_FALSE(store.read("ocr-secret"));
}

} // namespace
