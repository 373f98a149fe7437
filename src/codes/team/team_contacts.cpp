#include "codes/team/team_contacts.h"

#include "codes/common/console.h"
#include "codes/team/team_messages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>

namespace team {

TeamContacts::TeamContacts(const TeamSettings &settings, const QString &folder, QObject *parent)
    : QObject(parent), settings_(settings), outbox_(folder + "/team-outbox.json"),
      cache_(folder + "/team-cache.json")
{
    outboxRead_ = outbox_.load();
    cache_.load();
    notice_ = QStringLiteral("正在连接团队服务器…");
    QPointer<TeamContacts> self(this);
    TeamListener::Events events;
    events.reachability = [self](const cn::Status &reached) {
        QMetaObject::invokeMethod(
            self,
            [self, reached] {
                if (!self)
                    return;
                if (reached)
                    self->serverAnswered();
                else
                    self->serverLost(reached);
            },
            Qt::QueuedConnection);
    };
    events.changed = [self](qint64 id, const QString &who, int senderPid) {
        QMetaObject::invokeMethod(
            self,
            [self, id, who, senderPid] {
                if (self && !(self->store_ && self->store_->connection().serverPid() == senderPid))
                    emit self->contactChanged(id, who);
            },
            Qt::QueuedConnection);
    };
    listener_ = std::make_unique<TeamListener>(settings_.connectionParameters(), events);
}

TeamContacts::~TeamContacts()
{
    listener_.reset(); // before the members its callbacks reach
    cache_.flush();
}

QStringList TeamContacts::labels() const
{
    return cache_.labels();
}

void TeamContacts::serverAnswered()
{
    auto opened = TeamStore::open(settings_.connectionParameters());
    if (!opened) {
        serverLost(opened.status());
        return;
    }
    store_ = std::move(*opened);
    auto labels = store_->labels();
    if (labels)
        cache_.setLabels(*labels);
    notice_.clear();
    sendOutbox();
    emit reachabilityChanged(true, notice_);
}

void TeamContacts::serverLost(const cn::Status &failure)
{
    store_.reset();
    cache_.flush();
    printLine(describeFailure(failure)); // libpq's own words go to the printed line
    notice_ =
        describeCause(failure) +
        QStringLiteral("。显示的是上次看到的资料，保存的修改先留在本机，服务器恢复后自动发送。");
    emit reachabilityChanged(false, notice_);
}

TeamContacts::Shown TeamContacts::show(const QString &name)
{
    Shown shown;
    if (store_) {
        auto found = store_->findOrAppend(name);
        if (found) {
            shown.contact = *found;
            shown.pending = outbox_.editsOf(shown.contact.name);
            cache_.remember(shown.contact);
            return shown;
        }
        if (found.status().is(kConnectionLost))
            serverLost(found.status());
    }
    const auto cached = cache_.find(name);
    shown.source = cached ? Source::Cache : Source::NotSeen;
    shown.contact = cached ? *cached : TeamContact{0, name, {}};
    while (shown.contact.values.size() < labels().size())
        shown.contact.values << (shown.contact.values.isEmpty() ? name : QString());
    shown.pending = outbox_.editsOf(shown.contact.name);
    return shown;
}

TeamContacts::SaveResult TeamContacts::save(const Shown &shown, const std::vector<LabelEdit> &edits)
{
    SaveResult result;
    if (store_ && shown.contact.id != 0) {
        auto saved = store_->save(shown.contact.id, edits);
        if (saved) {
            result.saved = saved->saved;
            result.conflicts = saved->conflicts;
            if (auto fresh = store_->contact(shown.contact.id))
                cache_.remember(*fresh);
            result.status = outbox_.drop(shown.contact.name, result.saved);
            return result;
        }
        if (!saved.status().is(kConnectionLost)) {
            result.status = toldFailure(saved.status());
            return result;
        }
        serverLost(saved.status());
    }
    result.status = outbox_.add(shown.contact.name, shown.contact.id, edits);
    result.queued = result.status.ok;
    return result;
}

void TeamContacts::sendOutbox()
{
    if (!store_ || outbox_.empty())
        return;
    std::vector<QueuedEdit> remaining;
    std::vector<HeldEdit> held;
    int written = 0;
    cn::Status failure;
    for (const QueuedEdit &queued : outbox_.entries()) {
        if (queued.held || !failure) {
            remaining.push_back(queued);
            continue;
        }
        auto contact = store_->findOrAppend(queued.contact);
        auto saved = contact ? store_->save(contact->id, {queued.edit}) : contact.status();
        if (!saved) {
            failure = toldFailure(saved.status());
            remaining.push_back(queued);
            continue;
        }
        written += saved->saved.size();
        for (const LabelConflict &c : saved->conflicts) {
            held.push_back({contact->name, c});
            remaining.push_back({contact->name, contact->id, {c.label, c.theirs, c.mine}, true});
        }
    }
    const cn::Status kept = outbox_.replace(remaining);
    emit outboxSent(written, held, failure ? kept : failure);
}

bool TeamContacts::waitUntilReachable(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!store_ && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    return store_ != nullptr;
}

} // namespace team
