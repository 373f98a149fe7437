#pragma once
// What the agent is told when the team's server fails: the cause in Chinese, then libpq's
// own words once, in brackets.

#include "codes/team/pg_connection.h"

#include <QString>

namespace team {

QString describeFailure(const cn::Status &failure);
// The cause alone, for a line in the window.
QString describeCause(const cn::Status &failure);
// The failure with describeFailure() as the message the user is shown.
cn::Status toldFailure(const cn::Status &failure);

} // namespace team
