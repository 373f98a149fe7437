#pragma once
// The team's shared store as the record view's contact store: contacts come from the
// server (or, while it is away, from the contacts last seen), and a save writes the edited
// labels with the server's conflict check, or leaves them in the outbox for later.

#include "codes/records/contact_store.h"
#include "codes/team/team_contacts.h"

namespace team {

class TeamContactStore : public ContactStore {
public:
    explicit TeamContactStore(TeamContacts &contacts) : contacts(contacts) {}

    QStringList labels() const override { return contacts.labels(); }
    QStringList show(const QString &name) override;
    bool hasShown() const override { return shown.has_value(); }
    bool shows(const QString &name) const override;
    QString shownName() const override { return shown ? shown->contact.name : QString(); }
    QStringList shownValues() const override;
    bool holdsUnsaved() const override { return false; }
    StoreSave save(const ShownContact &table, const QStringList &values,
                   const std::vector<Draft> &others) override;
    std::optional<Draft> pendingEdits() const override;

    // The shown contact's id on the server (0 when none, or not yet there).
    qint64 shownId() const { return shown ? shown->contact.id : 0; }
    // Reads the shown contact again from the server (after a colleague saved it).
    void reread();

private:
    QStringList padded(const QStringList &values) const;
    // Saves one contact's edits: the values that differ from its base.
    TeamContacts::SaveResult saveEdits(const TeamContacts::Shown &contact,
                                       const ShownContact &table, const QStringList &values);

    TeamContacts &contacts;
    std::optional<TeamContacts::Shown> shown;
};

} // namespace team
