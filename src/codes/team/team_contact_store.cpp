#include "codes/team/team_contact_store.h"

#include "codes/records/contact_name_key.h"
#include "codes/records/record_saver.h"
#include "status/status_qt.h"

namespace team {

namespace {

bool sameName(const QString &a, const QString &b)
{
    return a == b || contactNameKey(a.toStdString()) == contactNameKey(b.toStdString());
}

} // namespace

QStringList TeamContactStore::padded(const QStringList &values) const
{
    QStringList out = values;
    while (out.size() < labels().size())
        out << QString();
    return out;
}

QStringList TeamContactStore::show(const QString &name)
{
    shown = contacts.show(name);
    return padded(shown->contact.values);
}

bool TeamContactStore::shows(const QString &name) const
{
    return shown && sameName(shown->contact.name, name);
}

QStringList TeamContactStore::shownValues() const
{
    return shown ? padded(shown->contact.values) : QStringList();
}

void TeamContactStore::reread()
{
    if (shown)
        shown = contacts.show(shown->contact.name);
}

std::optional<Draft> TeamContactStore::pendingEdits() const
{
    if (!shown || shown->pending.empty())
        return std::nullopt;
    const QStringList base = shownValues();
    Draft draft{{shown->contact.name, labels(), base}, base};
    for (const LabelEdit &edit : shown->pending) {
        const int at = draft.contact.labels.indexOf(edit.label);
        if (at >= 0)
            draft.values[at] = edit.to;
    }
    return draft;
}

TeamContacts::SaveResult TeamContactStore::saveEdits(const TeamContacts::Shown &contact,
                                                     const ShownContact &table,
                                                     const QStringList &values)
{
    std::vector<LabelEdit> edits;
    for (const int i : editedRows(values, table.base))
        edits.push_back({table.labels.value(i), table.base.value(i), values.value(i)});
    return contacts.save(contact, edits);
}

StoreSave TeamContactStore::save(const ShownContact &table, const QStringList &values,
                                 const std::vector<Draft> &others)
{
    StoreSave saved;
    for (const Draft &draft : others) {
        const TeamContacts::SaveResult result =
            saveEdits(contacts.show(draft.contact.name), draft.contact, draft.values);
        if (result.status && result.conflicts.empty())
            saved.placedDrafts << draft.contact.name;
        else
            saved.refusedDrafts << QStringLiteral("%1：%2").arg(
                draft.contact.name,
                result.status ? QStringLiteral("同事已改动其中的资料，请打开这位联系人后再保存")
                              : cn::messageOf(result.status));
    }
    if (!shown)
        return saved;
    const TeamContacts::SaveResult result = saveEdits(*shown, table, values);
    if (!result.status) {
        // The record view words a save's failure from its error.
        saved.status = cn::Status::failure(result.status.shown(), result.status.code);
        return saved;
    }
    QStringList told;
    for (const LabelConflict &c : result.conflicts) {
        saved.keptBack.emplace_back(int(table.labels.indexOf(c.label)), c.theirs);
        told << QStringLiteral("「%1」已被 %2 改为「%3」").arg(c.label, c.changedBy, c.theirs);
    }
    if (!told.isEmpty())
        saved.remark = QStringLiteral("%1；你的修改仍在表格里，再按“保存修改”将覆盖。其余已保存")
                           .arg(told.join(QStringLiteral("，")));
    else if (result.queued)
        saved.remark = QStringLiteral("团队服务器暂时连不上：修改已留在本机，服务器恢复后自动发送");
    reread();
    return saved;
}

} // namespace team
