#pragma once
// Where the notes table's contacts are kept: the customer workbook by default, or a team's
// shared store. The record view asks it for the labels, a contact by name and the stored
// values of the contact it shows, and hands it the edits to save; everything about the
// table itself (edits, drafts, marks) stays in the record view.

#include "codes/records/drafts.h"
#include "status/status.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// What a save did besides writing the edits.
struct StoreSave {
    cn::Status status;         // a failure wrote nothing; its error says why
    bool merged = false;       // another program had changed the store; read again and merged
    QStringList mergedBase;    // when merged: the shown contact's values as read again
    QStringList placedDrafts;  // drafts of other contacts that were saved too
    QStringList refusedDrafts; // "name：why" of drafts that could not be
    // Table rows whose edit was kept back because someone else changed the stored value
    // meanwhile, with that value: they stay edited, now starting from it.
    std::vector<std::pair<int, QString>> keptBack;
    QString remark; // said in place of "已保存" (edits kept back, queued for later, ...)
};

class ContactStore {
public:
    virtual ~ContactStore() = default;

    // The labels in order, and how many rows the table has for them (an empty workbook has
    // no labels but one column).
    virtual QStringList labels() const = 0;
    virtual int columns() const { return labels().size(); }
    // Makes the contact named `name` the shown one (the exact name first, then the same name
    // spelled with other spaces, widths or dots) and returns its values, one per label;
    // appends a contact holding only the name when none matches.
    virtual QStringList show(const QString &name) = 0;
    // Whether a contact is shown, and whether it is the one `name` finds.
    virtual bool hasShown() const = 0;
    virtual bool shows(const QString &name) const = 0;
    // The shown contact's name as the store spells it (empty before any).
    virtual QString shownName() const = 0;
    // The shown contact's values as the store holds them now.
    virtual QStringList shownValues() const = 0;
    // True while the store holds contacts appended since the last save that its file lacks.
    virtual bool holdsUnsaved() const = 0;
    // Writes the values of `shown` that differ from its base, and `others`' edits.
    virtual StoreSave save(const ShownContact &shown, const QStringList &values,
                           const std::vector<Draft> &others) = 0;
    // Edits of the shown contact the store keeps that did not reach it (a team's outbox):
    // the table shows them as unsaved. None for the workbook.
    virtual std::optional<Draft> pendingEdits() const { return std::nullopt; }
};
