// Filling "[label]" placeholders from the notes table, label by label from the top.
#include "codes/phrases/placeholders.h"

#include <gtest/gtest.h>

namespace {

// The rows of a notes table like the main window's; nullopt stands for a cell never filled.
struct NotesRow {
    std::optional<QString> label;
    std::optional<QString> value;
};

ShownNotes notesOf(const std::vector<NotesRow> &rows)
{
    ShownNotes notes;
    for (const NotesRow &row : rows)
        notes.push_back({row.label, row.value.value_or(QString())});
    return notes;
}

} // namespace

TEST(Placeholders, FillFromTheShownContact)
{
    const ShownNotes notes = notesOf({{"姓", "张"},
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
    const ShownNotes notes = notesOf({{"称呼", "[姓]总"}, {"姓", "王"}, {"名", "[称呼]"}});
    EXPECT_EQ(fillPlaceholders("[称呼]好,[名]", notes), "王总好,[称呼]");
}

TEST(Placeholders, RowsWithoutALabelCellReplaceNothing)
{
    const ShownNotes emptyWorkbook = notesOf({{std::nullopt, std::nullopt}});
    EXPECT_EQ(fillPlaceholders("[]您好[姓]", emptyWorkbook), "[]您好[姓]");

    const ShownNotes valueOnly = notesOf({{std::nullopt, "值"}, {"姓", "李"}});
    EXPECT_EQ(fillPlaceholders("[][姓]", valueOnly), "[]李");
}
