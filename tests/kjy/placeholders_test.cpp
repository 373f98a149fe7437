// Filling "[label]" placeholders from the notes table, label by label from the top.
#include "codes/phrases/placeholders.h"

#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

// A notes table like the main window's: labels in column 0, the shown values in column 1;
// nullopt leaves a cell never filled.
struct NotesRow {
    std::optional<QString> label;
    std::optional<QString> value;
};

void fill(QTableWidget &notes, const std::vector<NotesRow> &rows)
{
    notes.setColumnCount(2);
    notes.setRowCount(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        if (rows[i].label)
            notes.setItem(i, 0, new QTableWidgetItem(*rows[i].label));
        if (rows[i].value)
            notes.setItem(i, 1, new QTableWidgetItem(*rows[i].value));
    }
}

} // namespace

TEST(Placeholders, FillFromTheShownContact)
{
    QTableWidget notes;
    fill(notes, {{"姓", "张"},
                 {"名", "三"},
                 {"职位", "主任"},
                 {"电话", "1383838438"},
                 {"备注", std::nullopt},
                 {"昵称", "[电话]的[姓]"}});
    const struct {
        QString phrase;
        QString message;
    } cases[] = {
        {"您好![姓][职位],早上好,这边查看到您的电话号码为:[电话]!",
         "您好!张主任,早上好,这边查看到您的电话号码为:1383838438!"},
        {"［姓］【姓】[姓 ]", "［姓］【姓】[姓 ]"},
        {"备注:[备注]!", "备注:!"},
        {"您好!/微笑,[名]", "您好!/微笑,三"},
        {"[地址][姓]", "[地址]张"},
        {"[[姓]]", "[张]"},
        // Values are filled in as they stand: a later row's placeholder in them is not.
        {"[昵称]", "[电话]的[姓]"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fillPlaceholders(c.phrase, notes), c.message) << c.phrase.toStdString();
}

TEST(Placeholders, AValueHoldingALaterPlaceholderHasItFilledToo)
{
    QTableWidget notes;
    fill(notes, {{"称呼", "[姓]总"}, {"姓", "王"}, {"名", "[称呼]"}});
    EXPECT_EQ(fillPlaceholders("[称呼]好,[名]", notes), "王总好,[称呼]");
}

TEST(Placeholders, RowsWithoutALabelCellReplaceNothing)
{
    QTableWidget emptyWorkbook;
    fill(emptyWorkbook, {{std::nullopt, std::nullopt}});
    EXPECT_EQ(fillPlaceholders("[]您好[姓]", emptyWorkbook), "[]您好[姓]");

    QTableWidget valueOnly;
    fill(valueOnly, {{std::nullopt, "值"}, {"姓", "李"}});
    EXPECT_EQ(fillPlaceholders("[][姓]", valueOnly), "[]李");
}
