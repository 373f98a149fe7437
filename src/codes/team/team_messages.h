#pragma once
// What the agent is told when the team's server fails: the cause in Chinese, then libpq's
// own words once, in brackets.

#include "codes/team/pg_connection.h"

#include <QString>

namespace team {

QString describeFailure(const PgFailure &failure);
// The cause alone, for a line in the window.
QString describeCause(const PgFailure &failure);

} // namespace team
