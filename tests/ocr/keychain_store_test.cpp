// The Linux credential store through QtKeychain: against a real Secret Service
// (gnome-keyring on a private D-Bus session this test starts), and in a session with none.

#include "platform/keychain/keychain_credential_store.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using platform::KeychainCredentialStore;

// A D-Bus session bus with gnome-keyring's Secret Service, unlocked, in a temporary home.
class SecretServiceSession {
public:
    SecretServiceSession()
    {
        bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (!bus.waitForReadyRead(10000))
            throw std::runtime_error("dbus-daemon did not start");
        const QByteArray address = bus.readLine().trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address); // before anything connects to a bus

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_RUNTIME_DIR", home.path());
        env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromLatin1(address));
        keyring.setProcessEnvironment(env);
        keyring.start("gnome-keyring-daemon", {"--foreground", "--unlock", "--components=secrets"});
        if (!keyring.waitForStarted(10000))
            throw std::runtime_error("gnome-keyring-daemon did not start");
        keyring.write("test-password\n");
        keyring.closeWriteChannel();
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
    // The keyring answers once it has claimed its name on the bus.
    QElapsedTimer waited;
    waited.start();
    std::string why;
    while (!store.available(&why) && waited.elapsed() < 15000)
        QThread::msleep(100);
    ASSERT_TRUE(store.available(&why)) << why;

    EXPECT_FALSE(store.read("ocr-secret"));
    ASSERT_TRUE(store.write("ocr-secret", "Sk0Wq9Er8Ty7Ui6Op5As4Df3Gh2Jk1Lz").ok);
    EXPECT_EQ(store.read("ocr-secret").value_or(""), "Sk0Wq9Er8Ty7Ui6Op5As4Df3Gh2Jk1Lz");
    ASSERT_TRUE(store.write("ocr-secret", "replaced").ok);
    EXPECT_EQ(store.read("ocr-secret").value_or(""), "replaced");
    ASSERT_TRUE(store.remove("ocr-secret").ok);
    EXPECT_FALSE(store.read("ocr-secret"));
    EXPECT_TRUE(store.remove("ocr-secret").ok) << "removing what is not there is no failure";
}

TEST(BareSession, SaysNoStoreIsAvailableAndStoresNothing)
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    KeychainCredentialStore store("customer-notes-test", std::chrono::seconds(5));
    std::string why;
    EXPECT_FALSE(store.available(&why));
    EXPECT_FALSE(why.empty());
    const platform::Status written = store.write("ocr-secret", "secret");
    EXPECT_FALSE(written.ok);
    EXPECT_EQ(written.error.find("secret\""), std::string::npos);
    EXPECT_FALSE(store.read("ocr-secret"));
}

} // namespace
