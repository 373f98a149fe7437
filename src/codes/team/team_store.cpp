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

template <typename T> PgOutcome<T> failed(const PgFailure &failure)
{
    PgOutcome<T> outcome;
    outcome.failure = failure;
    return outcome;
}

template <typename T> PgOutcome<T> succeeded(T value)
{
    PgOutcome<T> outcome;
    outcome.value.emplace(std::move(value));
    return outcome;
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
    bool begin(PgFailure &failure) { return open_ = c_.run("BEGIN", {}, &failure); }
    bool commit(PgFailure &failure)
    {
        open_ = false;
        return c_.run("COMMIT", {}, &failure);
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

std::unique_ptr<TeamStore> TeamStore::open(const ConnectionParameters &parameters,
                                           PgFailure *failure)
{
    PgFailure why;
    auto connection = PgConnection::open(parameters, &why);
    if (connection) {
        auto version = migrate(*connection);
        auto who = version ? connection->exec("SELECT current_user") : PgOutcome<PgRows>{};
        if (version && who)
            return std::unique_ptr<TeamStore>(
                new TeamStore(std::move(connection), who.value->text(0, 0)));
        why = version ? who.failure : version.failure;
    }
    if (failure)
        *failure = why;
    return nullptr;
}

PgOutcome<QStringList> TeamStore::labels()
{
    auto rows = connection_->exec("SELECT label FROM customer_notes.labels ORDER BY position");
    if (!rows)
        return failed<QStringList>(rows.failure);
    QStringList labels;
    for (int i = 0; i < rows.value->count(); ++i)
        labels << rows.value->text(i, 0);
    labelCache_ = labels;
    return succeeded(labels);
}

PgOutcome<QStringList> TeamStore::addMissingLabels(const QStringList &wanted)
{
    PgFailure failure;
    {
        Transaction tx(*connection_);
        if (!tx.begin(failure) ||
            !connection_->run("LOCK TABLE customer_notes.labels IN EXCLUSIVE MODE", {}, &failure))
            return failed<QStringList>(failure);
        auto have = labels();
        if (!have)
            return have;
        int position = have.value->size();
        for (const QString &label : wanted) {
            if (label.isEmpty() || have.value->contains(label))
                continue;
            if (!connection_->run(
                    "INSERT INTO customer_notes.labels (position, label) VALUES ($1, $2)",
                    {QString::number(position++), label}, &failure))
                return failed<QStringList>(failure);
            have.value->append(label);
        }
        if (!tx.commit(failure))
            return failed<QStringList>(failure);
    }
    return labels();
}

PgOutcome<TeamContact> TeamStore::loadValues(qint64 id, const QString &name)
{
    if (labelCache_.isEmpty()) {
        auto fresh = labels();
        if (!fresh)
            return failed<TeamContact>(fresh.failure);
    }
    auto rows = connection_->exec(
        "SELECT label, value FROM customer_notes.contact_values WHERE contact_id = $1",
        {QString::number(id)});
    if (!rows)
        return failed<TeamContact>(rows.failure);
    QHash<QString, QString> byLabel;
    for (int i = 0; i < rows.value->count(); ++i)
        byLabel.insert(rows.value->text(i, 0), rows.value->text(i, 1));
    TeamContact contact{id, name, {}};
    for (int i = 0; i < labelCache_.size(); ++i)
        contact.values << (i == 0 ? name : byLabel.value(labelCache_[i]));
    return succeeded(contact);
}

PgOutcome<std::optional<TeamContact>> TeamStore::find(const QString &name)
{
    auto hit = connection_->exec(kFindContact, {name, nameKey(name)});
    if (!hit)
        return failed<std::optional<TeamContact>>(hit.failure);
    if (hit.value->count() == 0)
        return succeeded(std::optional<TeamContact>());
    auto contact = loadValues(hit.value->number(0, 0), hit.value->text(0, 1));
    if (!contact)
        return failed<std::optional<TeamContact>>(contact.failure);
    return succeeded(std::optional<TeamContact>(std::move(*contact.value)));
}

PgOutcome<TeamContact> TeamStore::findOrAppend(const QString &name)
{
    auto found = find(name);
    if (!found)
        return failed<TeamContact>(found.failure);
    if (*found.value)
        return succeeded(std::move(**found.value));
    PgFailure failure;
    qint64 id = 0;
    QString storedName = name;
    {
        Transaction tx(*connection_);
        const QString key = nameKey(name);
        // One agent at a time appends under a key, and looks again once it holds the lock.
        if (!tx.begin(failure) ||
            !connection_->run("SELECT pg_advisory_xact_lock(hashtext($1))", {key}, &failure))
            return failed<TeamContact>(failure);
        auto again = connection_->exec(kFindContact, {name, key});
        if (!again)
            return failed<TeamContact>(again.failure);
        if (again.value->count() > 0) {
            id = again.value->number(0, 0);
            storedName = again.value->text(0, 1);
        } else {
            auto inserted = connection_->exec(
                "INSERT INTO customer_notes.contacts (name, name_key) VALUES ($1, $2) RETURNING id",
                {name, key});
            if (!inserted)
                return failed<TeamContact>(inserted.failure);
            id = inserted.value->number(0, 0);
        }
        if (!tx.commit(failure))
            return failed<TeamContact>(failure);
    }
    return loadValues(id, storedName);
}

PgOutcome<TeamContact> TeamStore::contact(qint64 id)
{
    auto row = connection_->exec("SELECT name FROM customer_notes.contacts WHERE id = $1",
                                 {QString::number(id)});
    if (!row)
        return failed<TeamContact>(row.failure);
    if (row.value->count() == 0) {
        PgFailure gone;
        gone.message = QStringLiteral("contact %1 no longer exists").arg(id);
        return failed<TeamContact>(gone);
    }
    return loadValues(id, row.value->text(0, 0));
}

PgOutcome<SaveReport> TeamStore::save(qint64 contactId, const std::vector<LabelEdit> &edits)
{
    if (labelCache_.isEmpty()) {
        auto fresh = labels();
        if (!fresh)
            return failed<SaveReport>(fresh.failure);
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
        return failed<SaveReport>(rows.failure);
    SaveReport report;
    for (int i = 0; i < rows.value->count(); ++i) {
        const QString label = rows.value->text(i, 0);
        if (rows.value->text(i, 1) == "t") {
            report.saved << label;
            continue;
        }
        auto edit = std::find_if(edits.begin(), edits.end(),
                                 [&](const LabelEdit &e) { return e.label == label; });
        report.conflicts.push_back(
            {label, edit != edits.end() ? edit->to : QString(), rows.value->text(i, 2),
             rows.value->text(i, 3),
             rows.value->isNull(i, 4) ? QDateTime()
                                      : QDateTime::fromMSecsSinceEpoch(rows.value->number(i, 4))});
    }
    return succeeded(report);
}

PgOutcome<std::vector<TeamContact>> TeamStore::allContacts()
{
    auto fresh = labels();
    if (!fresh)
        return failed<std::vector<TeamContact>>(fresh.failure);
    auto rows = connection_->exec(
        "SELECT c.id, c.name, v.label, v.value FROM customer_notes.contacts c"
        " LEFT JOIN customer_notes.contact_values v ON v.contact_id = c.id ORDER BY c.id");
    if (!rows)
        return failed<std::vector<TeamContact>>(rows.failure);
    std::vector<TeamContact> contacts;
    for (int i = 0; i < rows.value->count(); ++i) {
        const qint64 id = rows.value->number(i, 0);
        if (contacts.empty() || contacts.back().id != id) {
            TeamContact c{id, rows.value->text(i, 1), {}};
            for (int l = 0; l < labelCache_.size(); ++l)
                c.values << (l == 0 ? c.name : QString());
            contacts.push_back(std::move(c));
        }
        const int column = labelCache_.indexOf(rows.value->text(i, 2));
        if (column > 0)
            contacts.back().values[column] = rows.value->text(i, 3);
    }
    return succeeded(std::move(contacts));
}

} // namespace team
