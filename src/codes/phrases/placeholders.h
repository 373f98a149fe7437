#pragma once
// Placeholders in a phrase: a label of the notes table between ASCII square brackets,
// standing for the value shown beside that label.

#include <QString>
#include <QVector>

#include <optional>

// One row of the notes table as the main window shows it: its label (none while the label
// cell was never filled) and the value beside it (empty while never filled).
struct ShownNote {
    std::optional<QString> label;
    QString value;
};
using ShownNotes = QVector<ShownNote>;

// Replaces, label by label from the top row down, every "[label]" in `text` by the row's
// value. Each replacement works on the text as the earlier ones left it. A row without a
// label replaces nothing.
QString fillPlaceholders(QString text, const ShownNotes &notes);

// True when `text` holds the placeholder of a label of the notes table, so that sending it
// would carry the shown contact's values.
bool holdsPlaceholder(const QString &text, const ShownNotes &notes);
