#include "xlsx/worksheet.h"

#include "xlsx/detail/sheet.h"

namespace xlsx {

int Worksheet::maxRow() const
{
    return sheet_->maxRow();
}

int Worksheet::maxColumn() const
{
    return sheet_->maxColumn();
}

bool Worksheet::hasCells() const
{
    return sheet_->hasCells();
}

CellValue Worksheet::cell(int row, int column) const
{
    return sheet_->cell(row, column);
}

std::vector<CellValue> Worksheet::row(int row) const
{
    return sheet_->row(row);
}

int Worksheet::appendRow(const std::vector<std::string> &texts)
{
    return sheet_->appendRow(texts);
}

void Worksheet::setCell(const std::string &a1, const std::string &text)
{
    sheet_->setCell(a1, text);
}

void Worksheet::freezePanes(const std::string &topLeftCell)
{
    sheet_->freezePanes(topLeftCell);
}

} // namespace xlsx
