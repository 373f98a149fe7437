#pragma once
// Saves made while the team's server cannot be reached wait here (datas/team-outbox.json,
// replaced whole on every change) until it answers again; they survive a restart. Edits of
// one label of one contact fold into one entry: the value first started from, the value
// last typed, so the conflict check on sending sees what the agent really began with.

#include "codes/team/team_store.h"

#include <QString>
#include <vector>

namespace team {

struct QueuedEdit {
    QString contact;      // the contact's name as shown
    qint64 contactId = 0; // 0 when the contact was new and never reached the server
    LabelEdit edit;
    // Sending found a colleague's change: kept, starting from the colleague's value, until the
    // agent saves it again knowingly; never sent on its own.
    bool held = false;
};

class TeamOutbox {
public:
    explicit TeamOutbox(QString path);

    // Reads the file. A damaged one is moved aside and the outbox starts empty: the failure's
    // message tells the user where it went.
    cn::Status load();
    const std::vector<QueuedEdit> &entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }

    // Adds the edits and writes the file; on failure nothing changes (the caller keeps the
    // edits in the table). An edit of a held label releases it: the agent saved it knowingly.
    cn::Status add(const QString &contact, qint64 contactId, const std::vector<LabelEdit> &edits);
    // Forgets the contact's entries for these labels (they reached the server another way).
    cn::Status drop(const QString &contact, const QStringList &labels);
    // Replaces the entries (after sending: what was not sent stays) and writes the file.
    cn::Status replace(std::vector<QueuedEdit> remaining);
    // The queued values of one contact, by label.
    std::vector<LabelEdit> editsOf(const QString &contact) const;

private:
    cn::Status write(const std::vector<QueuedEdit> &entries) const;
    QString path_;
    std::vector<QueuedEdit> entries_;
};

// Contacts last seen on the server (datas/team-cache.json), shown, marked as such, while it
// cannot be reached. The most recently seen 2,000 are kept.
class TeamCache {
public:
    explicit TeamCache(QString path);
    void load();
    // Written when changed; a cache that cannot be written only costs the next start.
    void flush();

    QStringList labels() const { return labels_; }
    void setLabels(const QStringList &labels);
    void remember(const TeamContact &contact);
    // By exact name, else by the contact name key.
    std::optional<TeamContact> find(const QString &name) const;

private:
    QString path_;
    QStringList labels_;
    std::vector<TeamContact> contacts_; // most recent last
    bool dirty_ = false;
};

} // namespace team
