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
        report.status = toldFailure(labels.status());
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
        auto contact =
            existing && *existing ? cn::Result<TeamContact>(**existing) : store.findOrAppend(name);
        if (!existing || !contact) {
            report.status = toldFailure(existing ? contact.status() : existing.status());
            return report;
        }
        if (!*existing)
            ++report.contactsAdded;
        std::vector<LabelEdit> edits;
        const std::vector<xlsx::CellValue> cells = sheet.row(row);
        for (int column = 1; column < int(cells.size()) && column < sheetLabels.size(); ++column) {
            const QString value = textOf(cells[std::size_t(column)]);
            const int at = labels->indexOf(sheetLabels[column]);
            if (value.isEmpty() || at <= 0)
                continue;
            const QString stored = contact->values.value(at);
            if (stored == value)
                continue;
            if (!stored.isEmpty())
                report.differing.push_back({contact->name, sheetLabels[column], stored, value});
            else
                edits.push_back({sheetLabels[column], QString(), value});
        }
        if (edits.empty())
            continue;
        auto saved = store.save(contact->id, edits);
        if (!saved) {
            report.status = toldFailure(saved.status());
            return report;
        }
        report.valuesWritten += saved->saved.size();
        for (const LabelConflict &c : saved->conflicts) // a colleague was quicker
            report.differing.push_back({contact->name, c.label, c.theirs, c.mine});
    }
    return report;
}

cn::Status writeSnapshot(TeamStore &store, const QString &path)
{
    auto contacts = store.allContacts();
    if (!contacts)
        return toldFailure(contacts.status());
    auto labels = store.labels();
    if (!labels)
        return toldFailure(labels.status());
    auto book = xlsx::Workbook::create();
    xlsx::Worksheet &sheet = book->activeSheet();
    auto texts = [](const QStringList &list) {
        std::vector<std::string> out;
        for (const QString &s : list)
            out.push_back(s.toStdString());
        return out;
    };
    sheet.appendRow(texts(*labels));
    for (const TeamContact &c : *contacts)
        sheet.appendRow(texts(c.values));
    sheet.freezePanes("B2");
    const std::string bytes = book->save();
    return wholefile::replaceFile(path, QByteArray(bytes.data(), int(bytes.size())),
                                  wholefile::Sync::ToDisk, wholefile::MissingFolder::Create);
}

} // namespace team
