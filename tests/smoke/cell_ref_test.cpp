#include "xlsx/cell_ref.h"

#include <gtest/gtest.h>

TEST(CellRef, ColumnNamesFollowSpreadsheets)
{
    const std::pair<int, const char *> cases[] = {{1, "A"},    {26, "Z"},    {27, "AA"},
                                                  {28, "AB"},  {52, "AZ"},   {53, "BA"},
                                                  {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}};
    for (const auto &[column, name] : cases) {
        EXPECT_EQ(xlsx::columnName(column), name);
        const auto ref = xlsx::parseCellRef(std::string(name) + "7");
        ASSERT_TRUE(ref) << name;
        EXPECT_EQ(ref->column, column);
        EXPECT_EQ(ref->row, 7);
    }
}

TEST(CellRef, RejectsWhatIsNotAReference)
{
    for (const char *bad : {"", "A", "7", "a1", "A0", "A01", "B2C", "XFE1", "A1048577", "A-1"})
        EXPECT_FALSE(xlsx::parseCellRef(bad)) << bad;
}
