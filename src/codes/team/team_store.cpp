#include "codes/team/team_store.h"

#include "codes/records/contact_name_key.h"
#include "codes/team/team_schema.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace team {

namespace {

// The records' one rule for names spelled two ways, kept with each contact for the lookup.
QString nameKey(const QString &name)
{
    return QString::fromStdString(contactNameKey(name.toStdString()));
}

// Rolls back an open transaction unless committed.
class Transaction {
public:
    explicit Transaction(PgConnection &c) : c_(c) {}
    ~Transaction()
    {
        if (open_)
            c_.run("ROLLBACK");
    }
    cn::Status begin()
    {
        cn::Status begun = c_.run("BEGIN");
        open_ = begun.ok;
        return begun;
    }
    cn::Status commit()
    {
        open_ = false;
        return c_.run("COMMIT");
    }

private:
    PgConnection &c_;
    bool open_ = false;
};

const char *const kFindContact =
    "SELECT id, name FROM ("
    "  (SELECT id, name, 0 AS rank FROM customer_notes.contacts WHERE name = $1"
    "   ORDER BY id LIMIT 1)"
    "  UNION ALL"
    "  (SELECT id, name, 1 FROM customer_notes.contacts WHERE name_key = $2"
    "   ORDER BY id LIMIT 1)) AS hits ORDER BY rank LIMIT 1";

} // namespace

TeamStore::TeamStore(std::unique_ptr<PgConnection> connection, QString agent)
    : connection_(std::move(connection)), agent_(std::move(agent))
{
}

cn::Result<std::unique_ptr<TeamStore>> TeamStore::open(const ConnectionParameters &parameters)
{
    auto connection = PgConnection::open(parameters);
    if (!connection)
        return connection.status();
    auto version = migrate(**connection);
    if (!version)
        return version.status();
    auto who = (*connection)->exec("SELECT current_user");
    if (!who)
        return who.status();
    return std::unique_ptr<TeamStore>(new TeamStore(std::move(*connection), who->text(0, 0)));
}

cn::Result<QStringList> TeamStore::labels()
{
    auto rows = connection_->exec("SELECT label FROM customer_notes.labels ORDER BY position");
    if (!rows)
        return rows.status();
    QStringList labels;
    for (int i = 0; i < rows->count(); ++i)
        labels << rows->text(i, 0);
    labelCache_ = labels;
    return labels;
}

cn::Result<QStringList> TeamStore::addMissingLabels(const QStringList &wanted)
{
    {
        Transaction tx(*connection_);
        cn::Status step = tx.begin();
        if (step)
            step = connection_->run("LOCK TABLE customer_notes.labels IN EXCLUSIVE MODE");
        if (!step)
            return step;
        auto have = labels();
        if (!have)
            return have;
        int position = have->size();
        for (const QString &label : wanted) {
            if (label.isEmpty() || have->contains(label))
                continue;
            step = connection_->run(
                "INSERT INTO customer_notes.labels (position, label) VALUES ($1, $2)",
                {QString::number(position++), label});
            if (!step)
                return step;
            have->append(label);
        }
        step = tx.commit();
        if (!step)
            return step;
    }
    return labels();
}

cn::Result<TeamContact> TeamStore::loadValues(qint64 id, const QString &name)
{
    if (labelCache_.isEmpty()) {
        auto fresh = labels();
        if (!fresh)
            return fresh.status();
    }
    auto rows = connection_->exec(
        "SELECT label, value FROM customer_notes.contact_values WHERE contact_id = $1",
        {QString::number(id)});
    if (!rows)
        return rows.status();
    QHash<QString, QString> byLabel;
    for (int i = 0; i < rows->count(); ++i)
        byLabel.insert(rows->text(i, 0), rows->text(i, 1));
    TeamContact contact{id, name, {}};
    for (int i = 0; i < labelCache_.size(); ++i)
        contact.values << (i == 0 ? name : byLabel.value(labelCache_[i]));
    return contact;
}

cn::Result<std::optional<TeamContact>> TeamStore::find(const QString &name)
{
    auto hit = connection_->exec(kFindContact, {name, nameKey(name)});
    if (!hit)
        return hit.status();
    if (hit->count() == 0)
        return std::optional<TeamContact>();
    auto contact = loadValues(hit->number(0, 0), hit->text(0, 1));
    if (!contact)
        return contact.status();
    return std::optional<TeamContact>(std::move(*contact));
}

cn::Result<TeamContact> TeamStore::findOrAppend(const QString &name)
{
    auto found = find(name);
    if (!found)
        return found.status();
    if (*found)
        return std::move(**found);
    qint64 id = 0;
    QString storedName = name;
    {
        Transaction tx(*connection_);
        const QString key = nameKey(name);
        // One agent at a time appends under a key, and looks again once it holds the lock.
        cn::Status step = tx.begin();
        if (step)
            step = connection_->run("SELECT pg_advisory_xact_lock(hashtext($1))", {key});
        if (!step)
            return step;
        auto again = connection_->exec(kFindContact, {name, key});
        if (!again)
            return again.status();
        if (again->count() > 0) {
            id = again->number(0, 0);
            storedName = again->text(0, 1);
        } else {
            auto inserted = connection_->exec(
                "INSERT INTO customer_notes.contacts (name, name_key) VALUES ($1, $2) RETURNING id",
                {name, key});
            if (!inserted)
                return inserted.status();
            id = inserted->number(0, 0);
        }
        step = tx.commit();
        if (!step)
            return step;
    }
    return loadValues(id, storedName);
}

cn::Result<TeamContact> TeamStore::contact(qint64 id)
{
    auto row = connection_->exec("SELECT name FROM customer_notes.contacts WHERE id = $1",
                                 {QString::number(id)});
    if (!row)
        return row.status();
    if (row->count() == 0)
        return cn::Status::failure(
            QStringLiteral("contact %1 no longer exists").arg(id).toStdString());
    return loadValues(id, row->text(0, 0));
}

cn::Result<SaveReport> TeamStore::save(qint64 contactId, const std::vector<LabelEdit> &edits)
{
    if (labelCache_.isEmpty()) {
        auto fresh = labels();
        if (!fresh)
            return fresh.status();
    }
    QJsonArray list;
    for (const LabelEdit &edit : edits)
        list.append(QJsonObject{{"label", edit.label},
                                {"from", edit.from},
                                {"to", edit.to},
                                {"key", nameKey(edit.to)}});
    // The edits travel as one JSON parameter, never as SQL text.
    auto rows =
        connection_->exec("SELECT r_label, r_saved, r_value, r_by, r_ms FROM "
                          "customer_notes.save_edits($1, $2, $3::jsonb)",
                          {QString::number(contactId), labelCache_.value(0),
                           QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact))});
    if (!rows)
        return rows.status();
    SaveReport report;
    for (int i = 0; i < rows->count(); ++i) {
        const QString label = rows->text(i, 0);
        if (rows->text(i, 1) == "t") {
            report.saved << label;
            continue;
        }
        auto edit = std::find_if(edits.begin(), edits.end(),
                                 [&](const LabelEdit &e) { return e.label == label; });
        report.conflicts.push_back(
            {label, edit != edits.end() ? edit->to : QString(), rows->text(i, 2), rows->text(i, 3),
             rows->isNull(i, 4) ? QDateTime()
                                : QDateTime::fromMSecsSinceEpoch(rows->number(i, 4))});
    }
    return report;
}

cn::Result<std::vector<TeamContact>> TeamStore::allContacts()
{
    auto fresh = labels();
    if (!fresh)
        return fresh.status();
    auto rows = connection_->exec(
        "SELECT c.id, c.name, v.label, v.value FROM customer_notes.contacts c"
        " LEFT JOIN customer_notes.contact_values v ON v.contact_id = c.id ORDER BY c.id");
    if (!rows)
        return rows.status();
    std::vector<TeamContact> contacts;
    for (int i = 0; i < rows->count(); ++i) {
        const qint64 id = rows->number(i, 0);
        if (contacts.empty() || contacts.back().id != id) {
            TeamContact c{id, rows->text(i, 1), {}};
            for (int l = 0; l < labelCache_.size(); ++l)
                c.values << (l == 0 ? c.name : QString());
            contacts.push_back(std::move(c));
        }
        const int column = labelCache_.indexOf(rows->text(i, 2));
        if (column > 0)
            contacts.back().values[column] = rows->text(i, 3);
    }
    return contacts;
}

} // namespace team
