#pragma once
// Between the team's store and workbooks: "从Excel表导入" merges a workbook's contacts into
// the store, and "Excel表" in team mode writes a snapshot workbook of the store.

#include "codes/team/team_store.h"
#include "xlsx/worksheet.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace team {

// A workbook value left out because the store already holds another one for that label.
struct DifferingValue {
    QString contact;
    QString label;
    QString stored;
    QString inWorkbook;
};

struct ImportReport {
    int contactsAdded = 0;
    int valuesWritten = 0;
    std::vector<DifferingValue> differing;
    // Fails when the server failed part-way (its message says how); what was merged until
    // then stays.
    cn::Status status;
};

// Merges the sheet (row 1 the labels, column A the names) into the store by name with the
// store's lookup: labels the store lacks are added after its own, empty stored values take
// the workbook's, equal ones are left alone, and a non-empty stored value that differs is
// never overwritten but reported. `progress` (rows done, rows in all) may return false to stop.
ImportReport importSheet(TeamStore &store, const xlsx::Worksheet &sheet,
                         const std::function<bool(int, int)> &progress = {});

// Writes every contact of the store into a new workbook at `path` (labels in row 1, panes
// frozen at B2 as the program's own workbook), replaced whole. A failure's message is what
// the user is told.
cn::Status writeSnapshot(TeamStore &store, const QString &path);

} // namespace team
