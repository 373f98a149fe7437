// Team settings: stored values with the environment on top, a dialog that writes only what
// the user changed, and "测试连接" against a port where no server listens.
#include "codes/team/team_settings_dialog.h"
#include "memory_credential_store.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace team;

namespace {

class TeamSettingsTest : public ::testing::Test {
protected:
    QString shownText(QDialog &dialog)
    {
        QString text;
        for (QLabel *label : dialog.findChildren<QLabel *>())
            if (!label->isHidden())
                text += label->text() + '\n';
        return text;
    }
    QLineEdit *field(QDialog &dialog, const QString &placeholderOrEmpty, int nth = 0)
    {
        int seen = 0;
        for (QLineEdit *e : dialog.findChildren<QLineEdit *>())
            if (e->placeholderText() == placeholderOrEmpty && seen++ == nth)
                return e;
        return nullptr;
    }
    QTemporaryDir dir;
    QSettings settings{dir.filePath("settings.ini"), QSettings::IniFormat};
    MemoryCredentialStore secrets;
    TeamSettingsStore store{settings, secrets};
};

} // namespace

TEST_F(TeamSettingsTest, EnvironmentOverridesAndTlsIsVerifiedByDefault)
{
    TeamSettings stored;
    stored.enabled = true;
    stored.host = "db.example.test";
    stored.database = "team";
    stored.user = "agent_a";
    stored.password = "secret";
    ASSERT_TRUE(store.saveChanges(TeamSettings{}, stored).ok);
    EXPECT_EQ(secrets.secrets.at(TeamSettingsStore::kPasswordName), "secret");
    EXPECT_FALSE(settings.allKeys().join(' ').contains("password"));

    qputenv("CN_TEAM_HOST", "127.0.0.1");
    qputenv("CN_TEAM_PORT", "6543");
    qputenv("CN_TEAM", "off");
    const TeamSettings effective = store.effective();
    qunsetenv("CN_TEAM_HOST");
    qunsetenv("CN_TEAM_PORT");
    qunsetenv("CN_TEAM");
    EXPECT_FALSE(effective.enabled);
    EXPECT_EQ(effective.host, "127.0.0.1");
    EXPECT_EQ(effective.port, 6543);
    EXPECT_EQ(effective.password, "secret");
    const auto entries = effective.connectionParameters().entries;
    std::map<std::string, std::string> p(entries.begin(), entries.end());
    EXPECT_EQ(p["sslmode"], "verify-full");
    EXPECT_EQ(p["host"], "127.0.0.1");
    EXPECT_EQ(p.count("sslrootcert"), 0u);
}

TEST_F(TeamSettingsTest, DialogWritesOnlyWhatTheUserChanged)
{
    TeamSettings stored;
    stored.host = "db.example.test";
    stored.user = "agent_a";
    stored.password = "secret";
    ASSERT_TRUE(store.saveChanges(TeamSettings{}, stored).ok);
    TeamSettingsDialog dialog(store);
    EXPECT_EQ(field(dialog, "例如 db.example.com")->text(), "db.example.test");

    // Meanwhile another copy of the program saved another login role.
    settings.setValue("team/user", "agent_b");
    field(dialog, "例如 db.example.com")->setText("db2.example.test");
    dialog.accept();
    EXPECT_EQ(dialog.QDialog::result(), int(QDialog::Accepted));
    EXPECT_EQ(settings.value("team/host").toString(), "db2.example.test");
    EXPECT_EQ(settings.value("team/user").toString(), "agent_b");
    EXPECT_EQ(secrets.secrets.at(TeamSettingsStore::kPasswordName), "secret");
}

TEST_F(TeamSettingsTest, TestConnectionSaysInChineseWhyItFailed)
{
    QTcpServer probe; // a port that was free a moment ago and now has no server
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const int port = probe.serverPort();
    probe.close();
    TeamSettings stored;
    stored.host = "127.0.0.1";
    stored.port = port;
    stored.database = "team";
    stored.user = "agent_a";
    ASSERT_TRUE(store.saveChanges(TeamSettings{}, stored).ok);
    TeamSettingsDialog dialog(store);
    for (QPushButton *b : dialog.findChildren<QPushButton *>())
        if (b->text() == "测试连接")
            b->click();
    EXPECT_TRUE(shownText(dialog).contains("连不上团队服务器")) << shownText(dialog).toStdString();
    EXPECT_TRUE(shownText(dialog).contains("Connection refused"))
        << shownText(dialog).toStdString();
}

TEST_F(TeamSettingsTest, WithoutACredentialStoreThePasswordFieldSaysWhereElseItCanCome)
{
    secrets.running = false;
    TeamSettingsDialog dialog(store);
    EXPECT_TRUE(shownText(dialog).contains("CN_TEAM_PASSWORD"));
}
