#pragma once
// The team store as the record view uses it: lookups and saves on the server when it
// answers; while it does not, lookups show the contacts last seen (marked as such) with the
// agent's queued edits on top, and saves wait in the outbox, sent with the same conflict
// rules once the server answers again. Runs on the GUI thread; only the listener has a
// thread of its own.

#include "codes/team/team_listener.h"
#include "codes/team/team_outbox.h"
#include "codes/team/team_settings.h"
#include "codes/team/team_store.h"
#include "status/status_qt.h"

#include <QObject>
#include <memory>

namespace team {

class TeamContacts : public QObject {
    Q_OBJECT
public:
    enum class Source { Server, Cache, NotSeen };
    struct Shown {
        TeamContact contact; // as the server (or the cache) holds it
        Source source = Source::Server;
        // The agent's edits of this contact not yet on the server (waiting, or held after a
        // colleague's change): the table shows them as unsaved, from `from` to `to`.
        std::vector<LabelEdit> pending;
    };
    // A queued edit that a colleague's change stopped when the outbox was sent.
    struct HeldEdit {
        QString contact;
        LabelConflict conflict;
    };
    struct SaveResult {
        QStringList saved;
        std::vector<LabelConflict> conflicts;
        bool queued = false; // in the outbox, waiting for the server
        // Fails when the server refused the save or the outbox could not be written; its
        // message is what the user is told.
        cn::Status status;
    };

    // `folder` holds the outbox and the cache. Starts unconnected: the listener's first
    // answer connects, so a server that never answers never holds the window back.
    TeamContacts(const TeamSettings &settings, const QString &folder, QObject *parent = nullptr);
    ~TeamContacts() override;

    bool reachable() const { return store_ != nullptr; }
    // A sentence for the window about the server, empty while all is well.
    QString stateNotice() const { return notice_; }
    QStringList labels() const;
    // How reading the outbox went: a damaged one was moved aside, and the failure's message
    // says where.
    const cn::Status &outboxRead() const { return outboxRead_; }
    int queuedEdits() const { return int(outbox_.entries().size()); }

    Shown show(const QString &name);
    // Saves the edits of the contact shown as `shown`; while the server is away they go to
    // the outbox.
    SaveResult save(const Shown &shown, const std::vector<LabelEdit> &edits);
    // Waits (pumping events) until the server was reached or `ms` passed; for tests and a
    // first lookup.
    bool waitUntilReachable(int ms);

    TeamStore *store() { return store_.get(); }

signals:
    // The server answers again (outbox sent) or went away; `notice` says so for the window.
    void reachabilityChanged(bool reachable, const QString &notice);
    // A colleague saved this contact.
    void contactChanged(qint64 contactId, const QString &who);
    // The outbox was sent; `held` lists what a colleague had changed meanwhile. `sent` fails
    // when the server failed part-way or the outbox could not be written; its message says so.
    void outboxSent(int written, const std::vector<team::TeamContacts::HeldEdit> &held,
                    const cn::Status &sent);

private:
    void serverAnswered();
    void serverLost(const cn::Status &failure);
    void sendOutbox();

    TeamSettings settings_;
    std::unique_ptr<TeamStore> store_;
    std::unique_ptr<TeamListener> listener_;
    TeamOutbox outbox_;
    TeamCache cache_;
    QString notice_;
    cn::Status outboxRead_;
};

} // namespace team

Q_DECLARE_METATYPE(std::vector<team::TeamContacts::HeldEdit>)
