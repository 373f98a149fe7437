#pragma once
// The test run's PostgreSQL server (tests/team/pg-server.sh), and settings for its agents.

#include "codes/team/team_settings.h"

#include <QString>

namespace team_test {

// Settings for agent "a", "b" or "c" of the test team, TLS verified against the test CA.
team::TeamSettings agent(const QString &which);
// A path of this machine as the test program opens it ("Z:" before it under Wine).
QString hostPath(const QString &path);
// Stops the server (data kept) and starts it again.
void haltServer();
void resumeServer();
// A name no other test uses, so tests can share one store.
QString uniqueName(const QString &stem);

} // namespace team_test
