#pragma once
// The team store's tables, kept in the schema "customer_notes" that an administrator made
// for the team (owned by the team's group role). The program creates and migrates the
// tables itself: a version table, and each migration in one transaction.

#include "codes/team/pg_connection.h"

namespace team {

constexpr const char *kSchema = "customer_notes";
constexpr const char *kChangeChannel = "customer_notes_changed";

// Brings the tables to the newest version this program knows. Migrations run as the
// schema's owner (the team's group role, which every agent belongs to), so the tables
// belong to the team rather than to the agent who happened to start first; an advisory
// lock keeps two programs starting together from migrating at once. Returns the version.
cn::Result<int> migrate(PgConnection &connection);

// The newest schema version this program knows.
int latestSchemaVersion();

} // namespace team
