#pragma once
// Placeholders in a phrase: a label of the notes table between ASCII square brackets,
// standing for the value shown beside that label.

#include <QString>

class QTableWidget;

// Replaces, label by label from the top row down, every "[label]" in `text` by the row's
// value (empty when its value cell was never filled). Each replacement works on the text
// as the earlier ones left it. A row without a label cell replaces nothing.
QString fillPlaceholders(QString text, const QTableWidget &notes);

// True when `text` holds the placeholder of a label of the notes table, so that sending it
// would carry the shown contact's values.
bool holdsPlaceholder(const QString &text, const QTableWidget &notes);
