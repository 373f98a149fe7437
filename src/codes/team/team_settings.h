#pragma once
// How the program reaches the team's store. Server, port, database and login role live in
// the user's settings (group "team"), the password in the system's credential store;
// environment variables override both, for scripts and tests:
//   CN_TEAM           on | off
//   CN_TEAM_HOST      the PostgreSQL server
//   CN_TEAM_PORT      its port (default 5432)
//   CN_TEAM_DATABASE  the team's database
//   CN_TEAM_USER      the agent's login role
//   CN_TEAM_PASSWORD  its password
//   CN_TEAM_SSLMODE   libpq's sslmode (default verify-full)
//   CN_TEAM_CA_FILE   a PEM file of the authorities that vouch for the server

#include "codes/team/pg_connection.h"
#include "platform/credential_store.h"

#include <QSettings>
#include <QString>

namespace team {

struct TeamSettings {
    bool enabled = false;
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString password;
    QString sslMode = QStringLiteral("verify-full");
    QString caFile;

    bool operator==(const TeamSettings &o) const;
    bool operator!=(const TeamSettings &o) const { return !(*this == o); }
    // What libpq needs: TLS checked against the authority file by default, a bounded wait for
    // the connection, and keep-alives so a vanished server is noticed.
    ConnectionParameters connectionParameters() const;
};

class TeamSettingsStore {
public:
    static const char *const kPasswordName;

    TeamSettingsStore(QSettings &settings, platform::CredentialStore &secrets)
        : settings(settings), secrets(secrets)
    {
    }
    TeamSettings stored();
    TeamSettings effective();
    // Writes what differs between `before` (what the dialog was opened with) and `after`, so
    // a dialog left open elsewhere never writes back values it did not change.
    cn::Status saveChanges(const TeamSettings &before, const TeamSettings &after);
    cn::Status secretStoreAvailable() { return secrets.available(); }

private:
    QSettings &settings;
    platform::CredentialStore &secrets;
};

} // namespace team
