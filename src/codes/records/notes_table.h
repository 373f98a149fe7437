#pragma once
// Small operations on the notes table (labels in column 0, values in column 1) that the
// record view needs beyond filling it.

#include <QStringList>

class QTableWidget;

namespace notes {

// Marks every value that differs from `stored` as not saved (a tinted cell whose tool tip
// names the stored value) and clears the mark elsewhere. Touches a cell only when its mark
// changes.
void markUnsaved(QTableWidget &table, const QStringList &stored);
// True when the value in `row` carries the not-saved mark.
bool isMarkedUnsaved(const QTableWidget &table, int row);
// Ends an edit in progress, keeping what was typed so far.
void commitOpenEditor(QTableWidget &table);

} // namespace notes
