#include "codes/team/team_settings.h"

#include <QFile>
#include <QtGlobal>

namespace team {

namespace {

const char *const kEnabledKey = "team/enabled";
const char *const kHostKey = "team/host";
const char *const kPortKey = "team/port";
const char *const kDatabaseKey = "team/database";
const char *const kUserKey = "team/user";
const char *const kSslModeKey = "team/sslmode";
const char *const kCaFileKey = "team/ca_file";

void fromEnvironment(QString &value, const char *variable)
{
    if (qEnvironmentVariableIsSet(variable))
        value = qEnvironmentVariable(variable).trimmed();
}

// libpq opens files by the bytes it is given: the ANSI code page on Windows, the locale's
// file-name encoding elsewhere.
std::string localPath(const QString &path)
{
#ifdef _WIN32
    return path.toLocal8Bit().toStdString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}

} // namespace

const char *const TeamSettingsStore::kPasswordName = "customer-notes/team-password";

bool TeamSettings::operator==(const TeamSettings &o) const
{
    return enabled == o.enabled && host == o.host && port == o.port && database == o.database &&
           user == o.user && password == o.password && sslMode == o.sslMode && caFile == o.caFile;
}

ConnectionParameters TeamSettings::connectionParameters() const
{
    ConnectionParameters p;
    p.set("host", host.toStdString());
    p.set("port", std::to_string(port));
    p.set("dbname", database.toStdString());
    p.set("user", user.toStdString());
    p.set("password", password.toStdString());
    p.set("sslmode", (sslMode.isEmpty() ? QStringLiteral("verify-full") : sslMode).toStdString());
    if (!caFile.isEmpty())
        p.set("sslrootcert", localPath(caFile));
    p.set("connect_timeout", "5");
    p.set("keepalives", "1");
    p.set("keepalives_idle", "10");
    p.set("keepalives_interval", "5");
    p.set("keepalives_count", "2");
    p.set("application_name", "customer-notes");
    p.set("client_encoding", "UTF8");
    return p;
}

TeamSettings TeamSettingsStore::stored()
{
    TeamSettings s;
    s.enabled = settings.value(kEnabledKey, false).toBool();
    s.host = settings.value(kHostKey).toString().trimmed();
    s.port = settings.value(kPortKey, 5432).toInt();
    s.database = settings.value(kDatabaseKey).toString().trimmed();
    s.user = settings.value(kUserKey).toString().trimmed();
    s.sslMode = settings.value(kSslModeKey, QStringLiteral("verify-full")).toString().trimmed();
    s.caFile = settings.value(kCaFileKey).toString().trimmed();
    if (secrets.available())
        s.password = QString::fromStdString(secrets.read(kPasswordName).value_or(""));
    return s;
}

TeamSettings TeamSettingsStore::effective()
{
    TeamSettings s = stored();
    QString enabled = s.enabled ? QStringLiteral("on") : QStringLiteral("off");
    fromEnvironment(enabled, "CN_TEAM");
    s.enabled = enabled.compare("on", Qt::CaseInsensitive) == 0;
    fromEnvironment(s.host, "CN_TEAM_HOST");
    QString port = QString::number(s.port);
    fromEnvironment(port, "CN_TEAM_PORT");
    bool ok = false;
    const int number = port.toInt(&ok);
    if (ok && number > 0 && number < 65536)
        s.port = number;
    fromEnvironment(s.database, "CN_TEAM_DATABASE");
    fromEnvironment(s.user, "CN_TEAM_USER");
    if (qEnvironmentVariableIsSet("CN_TEAM_PASSWORD"))
        s.password = qEnvironmentVariable("CN_TEAM_PASSWORD");
    fromEnvironment(s.sslMode, "CN_TEAM_SSLMODE");
    fromEnvironment(s.caFile, "CN_TEAM_CA_FILE");
    return s;
}

cn::Status TeamSettingsStore::saveChanges(const TeamSettings &before, const TeamSettings &after)
{
    auto keep = [&](const char *key, const QVariant &was, const QVariant &now) {
        if (was != now)
            settings.setValue(key, now);
    };
    keep(kEnabledKey, before.enabled, after.enabled);
    keep(kHostKey, before.host, after.host);
    keep(kPortKey, before.port, after.port);
    keep(kDatabaseKey, before.database, after.database);
    keep(kUserKey, before.user, after.user);
    keep(kSslModeKey, before.sslMode, after.sslMode);
    keep(kCaFileKey, before.caFile, after.caFile);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return cn::Status::failure("团队设置无法保存");
    if (before.password == after.password)
        return cn::Status::success();
    if (after.password.isEmpty())
        return secrets.remove(kPasswordName);
    return secrets.write(kPasswordName, after.password.toStdString());
}

} // namespace team
