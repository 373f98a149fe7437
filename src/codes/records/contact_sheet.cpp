#include "codes/records/contact_sheet.h"

#include "codes/records/contact_name_key.h"

int ContactSheet::findRow(const QString &name) const
{
    const std::string exact = name.toStdString();
    const std::string key = contactNameKey(exact);
    int sameKey = 0;
    for (int r = 2; r <= sheet.maxRow(); ++r) {
        const xlsx::CellValue first = sheet.cell(r, 1);
        if (!first.isText())
            continue;
        if (first.text == exact)
            return r;
        if (!sameKey && hasContactNameKey(first.text, key))
            sameKey = r;
    }
    return sameKey;
}

bool ContactSheet::holdsName(int row, const QString &name) const
{
    const xlsx::CellValue first = sheet.cell(row, 1);
    const std::string exact = name.toStdString();
    return first.isText() &&
           (first.text == exact || hasContactNameKey(first.text, contactNameKey(exact)));
}

QString ContactSheet::nameAt(int row) const
{
    const xlsx::CellValue first = sheet.cell(row, 1);
    return first.isText() ? QString::fromStdString(first.text) : QString();
}

int ContactSheet::appendContact(const QString &name)
{
    return sheet.appendRow({name.toStdString()});
}

ContactRecord ContactSheet::record(int row) const
{
    return sheet.row(row);
}

void ContactSheet::writeValue(int row, int column, const QString &value)
{
    sheet.setCell(xlsx::columnName(column) + std::to_string(row), value.toStdString());
}

QStringList displayTexts(const ContactRecord &record)
{
    QStringList texts;
    for (const xlsx::CellValue &cell : record)
        texts << QString::fromStdString(cell.displayText());
    return texts;
}
