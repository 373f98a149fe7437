#include "codes/records/drafts.h"

#include "codes/common/json_object.h"
#include "codes/common/whole_file_qt.h"
#include "status/status_qt.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace {

// Far above any number of drafts a person makes; a bigger file is not ours.
constexpr qint64 kMaxFileBytes = 16 << 20;

QJsonArray toJson(const QStringList &texts)
{
    return QJsonArray::fromStringList(texts);
}

// The texts of a JSON array; false when it is not an array of texts.
bool fromJson(const QJsonValue &value, QStringList *texts)
{
    if (!value.isArray())
        return false;
    for (const QJsonValue &item : value.toArray()) {
        if (!item.isString())
            return false;
        *texts << item.toString();
    }
    return true;
}

bool draftFromJson(const QJsonValue &value, Draft *draft)
{
    const QJsonObject object = value.toObject();
    if (!object.value(QStringLiteral("name")).isString())
        return false;
    draft->contact.name = object.value(QStringLiteral("name")).toString();
    return fromJson(object.value(QStringLiteral("labels")), &draft->contact.labels) &&
           fromJson(object.value(QStringLiteral("stored")), &draft->contact.base) &&
           fromJson(object.value(QStringLiteral("values")), &draft->values);
}

// The drafts the file holds, or why it cannot be read.
cn::Result<std::vector<Draft>> readDrafts(const QString &path)
{
    const cn::Result<QByteArray> file = wholefile::readFile(path, kMaxFileBytes);
    if (!file)
        return file.status();
    const cn::Result<QJsonObject> root = parseJsonObject(*file);
    if (!root)
        return root.status();
    std::vector<Draft> drafts;
    for (const QJsonValue &value : root->value(QStringLiteral("drafts")).toArray()) {
        Draft draft;
        if (!draftFromJson(value, &draft))
            return cn::failure(QStringLiteral("内容不完整"));
        drafts.push_back(std::move(draft));
    }
    return drafts;
}

// The draft of the contact `name` in `drafts`, or its end.
template <class Drafts> auto draftOf(Drafts &drafts, const QString &name)
{
    return std::find_if(drafts.begin(), drafts.end(),
                        [&](const Draft &d) { return d.contact.name == name; });
}

} // namespace

bool Draft::hasEdits() const
{
    return !editedRows(values, contact.base).empty();
}

DraftStore::DraftStore(QString path) : path_(std::move(path)) {}

cn::Status DraftStore::load()
{
    if (!QFileInfo::exists(path_))
        return {};
    cn::Result<std::vector<Draft>> read = readDrafts(path_);
    if (read) {
        drafts_ = std::move(*read);
        return {};
    }
    // Kept for whoever wants to look at it; the next write starts a new file.
    const QString aside =
        path_ + ".unreadable-" + QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
    const bool moved = QFile::rename(path_, aside);
    return read.status().told(
        QStringLiteral("未保存的草稿文件 %1 无法读取（%2）%3")
            .arg(path_, cn::messageOf(read.status()),
                 moved ? QStringLiteral("，已改名为 %1 保留").arg(aside) : QString())
            .toStdString());
}

cn::Status DraftStore::write() const
{
    QJsonArray drafts;
    for (const Draft &draft : drafts_)
        drafts.append(QJsonObject{{QStringLiteral("name"), draft.contact.name},
                                  {QStringLiteral("labels"), toJson(draft.contact.labels)},
                                  {QStringLiteral("stored"), toJson(draft.contact.base)},
                                  {QStringLiteral("values"), toJson(draft.values)}});
    const QJsonObject root{{QStringLiteral("drafts"), drafts}};
    return wholefile::replaceFile(path_, QJsonDocument(root).toJson(QJsonDocument::Indented),
                                  wholefile::Sync::ToDisk, wholefile::MissingFolder::Create);
}

const Draft *DraftStore::find(const QString &name) const
{
    const auto it = draftOf(drafts_, name);
    return it == drafts_.end() ? nullptr : &*it;
}

bool DraftStore::put(const Draft &draft)
{
    if (!draft.hasEdits())
        return remove(draft.contact.name);
    const auto it = draftOf(drafts_, draft.contact.name);
    if (it == drafts_.end()) {
        drafts_.push_back(draft);
        return true;
    }
    const bool changed = it->values != draft.values || it->contact.base != draft.contact.base ||
                         it->contact.labels != draft.contact.labels;
    *it = draft;
    return changed;
}

bool DraftStore::remove(const QString &name)
{
    const auto it = draftOf(drafts_, name);
    if (it == drafts_.end())
        return false;
    drafts_.erase(it);
    return true;
}
