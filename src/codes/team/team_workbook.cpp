#include "codes/team/team_workbook.h"

#include "codes/common/whole_file_qt.h"
#include "codes/team/team_messages.h"
#include "xlsx/workbook.h"

namespace team {

namespace {

QString textOf(const xlsx::CellValue &cell)
{
    return QString::fromStdString(cell.displayText());
}

} // namespace

ImportReport importSheet(TeamStore &store, const xlsx::Worksheet &sheet,
                         const std::function<bool(int, int)> &progress)
{
    ImportReport report;
    if (!sheet.hasCells())
        return report;
    QStringList sheetLabels;
    for (const xlsx::CellValue &cell : sheet.row(1))
        sheetLabels << textOf(cell);
    auto labels = store.addMissingLabels(sheetLabels);
    if (!labels) {
        report.failure = describeFailure(labels.failure);
        return report;
    }
    const int rows = sheet.maxRow();
    for (int row = 2; row <= rows; ++row) {
        if (progress && !progress(row - 1, rows - 1))
            break;
        const xlsx::CellValue key = sheet.cell(row, 1);
        if (!key.isText() || key.text.empty())
            continue; // as in the workbook, only a text names a contact
        const QString name = QString::fromStdString(key.text);
        auto existing = store.find(name);
        auto contact = existing && *existing.value ? PgOutcome<TeamContact>{**existing.value, {}}
                                                   : store.findOrAppend(name);
        if (!existing || !contact) {
            report.failure = describeFailure(existing ? contact.failure : existing.failure);
            return report;
        }
        if (!*existing.value)
            ++report.contactsAdded;
        std::vector<LabelEdit> edits;
        const std::vector<xlsx::CellValue> cells = sheet.row(row);
        for (int column = 1; column < int(cells.size()) && column < sheetLabels.size(); ++column) {
            const QString value = textOf(cells[std::size_t(column)]);
            const int at = labels.value->indexOf(sheetLabels[column]);
            if (value.isEmpty() || at <= 0)
                continue;
            const QString stored = contact.value->values.value(at);
            if (stored == value)
                continue;
            if (!stored.isEmpty())
                report.differing.push_back(
                    {contact.value->name, sheetLabels[column], stored, value});
            else
                edits.push_back({sheetLabels[column], QString(), value});
        }
        if (edits.empty())
            continue;
        auto saved = store.save(contact.value->id, edits);
        if (!saved) {
            report.failure = describeFailure(saved.failure);
            return report;
        }
        report.valuesWritten += saved.value->saved.size();
        for (const LabelConflict &c : saved.value->conflicts) // a colleague was quicker
            report.differing.push_back({contact.value->name, c.label, c.theirs, c.mine});
    }
    return report;
}

QString writeSnapshot(TeamStore &store, const QString &path)
{
    auto contacts = store.allContacts();
    auto labels = contacts ? store.labels() : PgOutcome<QStringList>{};
    if (!contacts || !labels)
        return describeFailure(contacts ? labels.failure : contacts.failure);
    auto book = xlsx::Workbook::create();
    xlsx::Worksheet &sheet = book->activeSheet();
    auto texts = [](const QStringList &list) {
        std::vector<std::string> out;
        for (const QString &s : list)
            out.push_back(s.toStdString());
        return out;
    };
    sheet.appendRow(texts(*labels.value));
    for (const TeamContact &c : *contacts.value)
        sheet.appendRow(texts(c.values));
    sheet.freezePanes("B2");
    const std::string bytes = book->save();
    const cn::Status written =
        wholefile::replaceFile(path, QByteArray(bytes.data(), int(bytes.size())),
                               wholefile::Sync::ToDisk, wholefile::MissingFolder::Create);
    return written ? QString() : cn::messageOf(written);
}

} // namespace team
