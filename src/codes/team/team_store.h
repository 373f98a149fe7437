#pragma once
// The team's customer store on PostgreSQL: the labels in order, contacts found by name
// (exactly first, then by the normalized key), and saves that write only the labels an
// agent edited and never overwrite a colleague's change unseen.

#include "codes/team/pg_connection.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace team {

// A contact as the store holds it; values[i] belongs to labels()[i], values[0] is the name.
struct TeamContact {
    qint64 id = 0;
    QString name;
    QStringList values;
};

// One label the agent edited: the value shown when the edit began, and the new value.
struct LabelEdit {
    QString label;
    QString from;
    QString to;
};

// A label not written because its stored value is no longer the one the agent started from.
struct LabelConflict {
    QString label;
    QString mine;
    QString theirs;
    QString changedBy;
    QDateTime changedAt;
};

struct SaveReport {
    QStringList saved;
    std::vector<LabelConflict> conflicts;
};

class TeamStore {
public:
    // Connects, checks the schema and migrates it; fails when the server cannot be reached,
    // refuses the login or the schema is missing.
    static cn::Result<std::unique_ptr<TeamStore>> open(const ConnectionParameters &parameters);

    // The login role the agent works as (who the history names).
    QString agent() const { return agent_; }

    cn::Result<QStringList> labels();
    // Appends the labels the store lacks, in their order, after its own (an empty store takes
    // the workbook's labels this way). Returns the store's labels afterwards.
    cn::Result<QStringList> addMissingLabels(const QStringList &labels);

    // The contact whose name is `name`, else the first whose normalized key matches; the
    // upper (older) one of several. nullopt inside the result when none does.
    cn::Result<std::optional<TeamContact>> find(const QString &name);
    // find(), else a new contact holding only its name (two agents appending the same name
    // at once get one contact).
    cn::Result<TeamContact> findOrAppend(const QString &name);
    cn::Result<TeamContact> contact(qint64 id);

    // Writes the edits of one contact in one transaction. A label whose stored value is no
    // longer `from` is not written and comes back as a conflict (who changed it, to what);
    // one that already holds `to` counts as saved. Editing the first label renames the
    // contact. Colleagues hear of the change through the change channel.
    cn::Result<SaveReport> save(qint64 contactId, const std::vector<LabelEdit> &edits);

    // Every contact with its values, in the order they were added (for a snapshot workbook).
    cn::Result<std::vector<TeamContact>> allContacts();

    PgConnection &connection() { return *connection_; }

private:
    explicit TeamStore(std::unique_ptr<PgConnection> connection, QString agent);
    cn::Result<TeamContact> loadValues(qint64 id, const QString &name);

    std::unique_ptr<PgConnection> connection_;
    QString agent_;
    QStringList labelCache_;
};

} // namespace team
