#include "codes/team/team_outbox.h"

#include "codes/common/whole_file_qt.h"
#include "codes/records/contact_name_key.h"
#include "status/status_qt.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace team {

namespace {

constexpr std::size_t kCachedContacts = 2000;
constexpr qint64 kLargestFile = 64 * 1024 * 1024;

// The file's JSON (an empty object when there is no file); a failure when it cannot be
// read as such.
cn::Result<QJsonObject> readJson(const QString &path)
{
    const cn::Result<QByteArray> contents = wholefile::readFile(path, kLargestFile);
    if (contents.status().is(wholefile::kMissing))
        return QJsonObject();
    if (!contents)
        return contents.status();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(*contents, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return cn::failure(path + ": not a JSON object");
    return doc.object();
}

// Moves a damaged file out of the way, keeping it for a look; its new name, or empty when
// it could not be moved.
QString moveAside(const QString &path)
{
    const QString aside =
        path + ".damaged-" + QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
    return QFile::rename(path, aside) ? aside : QString();
}

cn::Status writeJson(const QString &path, wholefile::Sync sync, const QByteArray &bytes)
{
    return wholefile::replaceFile(path, bytes, sync, wholefile::MissingFolder::Create);
}

QJsonObject toJson(const QueuedEdit &e)
{
    return {{"contact", e.contact},  {"contact_id", QString::number(e.contactId)},
            {"label", e.edit.label}, {"from", e.edit.from},
            {"to", e.edit.to},       {"held", e.held}};
}

QueuedEdit queuedFrom(const QJsonObject &o)
{
    return {o.value("contact").toString(),
            o.value("contact_id").toString().toLongLong(),
            {o.value("label").toString(), o.value("from").toString(), o.value("to").toString()},
            o.value("held").toBool()};
}

bool sameName(const QString &a, const QString &b)
{
    return a == b || contactNameKey(a.toStdString()) == contactNameKey(b.toStdString());
}

} // namespace

TeamOutbox::TeamOutbox(QString path) : path_(std::move(path)) {}

cn::Status TeamOutbox::load()
{
    entries_.clear();
    const auto json = readJson(path_);
    if (!json) {
        const QString aside = moveAside(path_);
        return json.status().told(
            (aside.isEmpty()
                 ? QStringLiteral("待发送的团队修改文件 %1 已损坏，且无法移开").arg(path_)
                 : QStringLiteral("待发送的团队修改文件已损坏，已移到 %1").arg(aside))
                .toStdString());
    }
    for (const QJsonValue &v : json->value("entries").toArray())
        entries_.push_back(queuedFrom(v.toObject()));
    return cn::Status::success();
}

cn::Status TeamOutbox::write(const std::vector<QueuedEdit> &entries) const
{
    QJsonArray list;
    for (const QueuedEdit &e : entries)
        list.append(toJson(e));
    return writeJson(path_, wholefile::Sync::ToDisk,
                     QJsonDocument(QJsonObject{{"version", 1}, {"entries", list}}).toJson());
}

cn::Status TeamOutbox::add(const QString &contact, qint64 contactId,
                           const std::vector<LabelEdit> &edits)
{
    std::vector<QueuedEdit> next = entries_;
    for (const LabelEdit &edit : edits) {
        auto same = std::find_if(next.begin(), next.end(), [&](const QueuedEdit &q) {
            return sameName(q.contact, contact) && q.edit.label == edit.label;
        });
        if (same != next.end()) {
            same->edit.to = edit.to; // keeps the value the agent first started from
            same->held = false;
        } else
            next.push_back({contact, contactId, edit});
    }
    const cn::Status written = write(next);
    if (written)
        entries_ = std::move(next);
    return written;
}

cn::Status TeamOutbox::replace(std::vector<QueuedEdit> remaining)
{
    const cn::Status written = write(remaining);
    if (written)
        entries_ = std::move(remaining);
    return written;
}

cn::Status TeamOutbox::drop(const QString &contact, const QStringList &labels)
{
    std::vector<QueuedEdit> next;
    for (const QueuedEdit &q : entries_)
        if (!(sameName(q.contact, contact) && labels.contains(q.edit.label)))
            next.push_back(q);
    return next.size() == entries_.size() ? cn::Status::success() : replace(std::move(next));
}

std::vector<LabelEdit> TeamOutbox::editsOf(const QString &contact) const
{
    std::vector<LabelEdit> edits;
    for (const QueuedEdit &q : entries_)
        if (sameName(q.contact, contact))
            edits.push_back(q.edit);
    return edits;
}

TeamCache::TeamCache(QString path) : path_(std::move(path)) {}

void TeamCache::load()
{
    const auto json = readJson(path_);
    if (!json)
        return; // the cache is rebuilt from the server
    for (const QJsonValue &v : json->value("labels").toArray())
        labels_ << v.toString();
    for (const QJsonValue &v : json->value("contacts").toArray()) {
        const QJsonObject o = v.toObject();
        TeamContact c{o.value("id").toString().toLongLong(), o.value("name").toString(), {}};
        for (const QJsonValue &value : o.value("values").toArray())
            c.values << value.toString();
        contacts_.push_back(std::move(c));
    }
}

void TeamCache::flush()
{
    if (!dirty_)
        return;
    QJsonArray contacts;
    for (const TeamContact &c : contacts_)
        contacts.append(QJsonObject{{"id", QString::number(c.id)},
                                    {"name", c.name},
                                    {"values", QJsonArray::fromStringList(c.values)}});
    const QJsonObject root{{"labels", QJsonArray::fromStringList(labels_)}, {"contacts", contacts}};
    // A cache is rebuilt from the server: it need not wait for the disk.
    dirty_ =
        !writeJson(path_, wholefile::Sync::None, QJsonDocument(root).toJson(QJsonDocument::Compact))
             .ok;
}

void TeamCache::setLabels(const QStringList &labels)
{
    dirty_ = dirty_ || labels != labels_;
    labels_ = labels;
}

void TeamCache::remember(const TeamContact &contact)
{
    contacts_.erase(std::remove_if(contacts_.begin(), contacts_.end(),
                                   [&](const TeamContact &c) { return c.id == contact.id; }),
                    contacts_.end());
    contacts_.push_back(contact);
    if (contacts_.size() > kCachedContacts)
        contacts_.erase(contacts_.begin());
    dirty_ = true;
}

std::optional<TeamContact> TeamCache::find(const QString &name) const
{
    for (auto it = contacts_.rbegin(); it != contacts_.rend(); ++it)
        if (it->name == name)
            return *it;
    const std::string key = contactNameKey(name.toStdString());
    for (auto it = contacts_.rbegin(); it != contacts_.rend(); ++it)
        if (contactNameKey(it->name.toStdString()) == key)
            return *it;
    return std::nullopt;
}

} // namespace team
