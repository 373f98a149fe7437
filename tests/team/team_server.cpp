#include "team_server.h"

#include <QFile>
#include <QProcess>
#include <QUuid>
#include <gtest/gtest.h>

namespace team_test {

namespace {

QString serverDir()
{
    return qEnvironmentVariable("CN_TEAM_TEST_SERVER");
}

QString envValue(const QString &name)
{
    QFile file(serverDir() + "/env");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : file.readAll().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0 && QString::fromUtf8(line.left(eq)) == name)
            return QString::fromUtf8(line.mid(eq + 1));
    }
    return {};
}

void runScript(const char *action)
{
    QProcess p;
    p.start(qEnvironmentVariable("CN_TEAM_SERVER_SCRIPT"), {action, serverDir()});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

} // namespace

QString hostPath(const QString &path)
{
    return qEnvironmentVariable("CN_HOST_PATH_PREFIX") + path;
}

team::TeamSettings agent(const QString &which)
{
    team::TeamSettings s;
    s.enabled = true;
    s.host = envValue("CN_TEAM_HOST");
    s.port = envValue("CN_TEAM_PORT").toInt();
    s.database = envValue("CN_TEAM_DATABASE");
    s.caFile = hostPath(envValue("CN_TEAM_CA_FILE"));
    s.user = "agent_" + which;
    s.password = "pw-" + which;
    return s;
}

void haltServer()
{
    runScript("halt");
}
void resumeServer()
{
    runScript("resume");
}

QString uniqueName(const QString &stem)
{
    return stem + QUuid::createUuid().toString(QUuid::Id128).left(8);
}

} // namespace team_test
