#include "contact_sheet.h"

namespace {
bool isName(const xlsx::CellValue &cell, const std::string &key)
{
    return cell.isText() && cell.text == key;
}
} // namespace

int ContactSheet::findRow(const QString &name) const
{
    const std::string key = name.toStdString();
    for (int r = 2; r <= sheet.maxRow(); ++r)
        if (isName(sheet.cell(r, 1), key))
            return r;
    return 0;
}

bool ContactSheet::holdsName(int row, const QString &name) const
{
    return isName(sheet.cell(row, 1), name.toStdString());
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
