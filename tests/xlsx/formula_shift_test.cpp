#include "xlsx/detail/formula_shift.h"

#include <gtest/gtest.h>

TEST(FormulaShift, RelativePartsMoveAbsolutePartsStay)
{
    const struct {
        const char *formula;
        int rows, columns;
        const char *moved;
    } cases[] = {
        {"A1+B$2*$C3-$D$4", 1, 1, "B2+C$2*$C4-$D$4"},
        {"SUM(A1:B2)/COUNT(A:A)+SUM(3:4)", 2, 0, "SUM(A3:B4)/COUNT(A:A)+SUM(5:6)"},
        {"Sheet2!D4+'My Sheet 1'!A1+Sh1!A1", 1, 0, "Sheet2!D5+'My Sheet 1'!A2+Sh1!A2"},
        {"\"A1\"&A1&\"say \"\"B2\"\"\"", 1, 0, "\"A1\"&A2&\"say \"\"B2\"\"\""},
        {"LOG10(A1)+1E3+3+TRUE", 1, 0, "LOG10(A2)+1E3+3+TRUE"},
        {"Table1[[#This Row],[A1]]+A1", 1, 0, "Table1[[#This Row],[A1]]+A2"},
        {"A1+B2", -1, 0, "#REF!+B1"},
        {"XFD1", 0, 1, "#REF!"},
        // A name of many letters is no column: reading it as one overflowed (a fuzzer's find).
        {"Bxlrelsworkbook+1", 1, 0, "Bxlrelsworkbook+1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(xlsx::shiftFormula(c.formula, c.rows, c.columns), c.moved) << c.formula;
}
