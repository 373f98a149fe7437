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

int ContactSheet::appendContact(const QString &name)
{
    return sheet.appendRow({name.toStdString()});
}

ContactRecord ContactSheet::record(int row) const
{
    return sheet.row(row);
}

void ContactSheet::writeValues(int row, const QStringList &values)
{
    for (int i = 0; i < values.size(); ++i)
        writeValue(row, i + 1, values[i]);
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
