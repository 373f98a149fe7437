// Looking a contact up by the name a chat header shows: the exact name first, else the same
// name spelled with other spaces, widths, dots or hyphens.

#include "codes/records/contact_name_key.h"
#include "codes/records/contact_sheet.h"
#include "xlsx/detail/sheet.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct Spellings {
    const char *a;
    const char *b;
    bool same;
};

class NameKey : public ::testing::TestWithParam<Spellings> {};

TEST_P(NameKey, SpellingsOfOneNameShareTheKey)
{
    const Spellings &s = GetParam();
    EXPECT_EQ(contactNameKey(s.a) == contactNameKey(s.b), s.same) << s.a << " / " << s.b;
    EXPECT_EQ(hasContactNameKey(s.a, contactNameKey(s.b)), s.same) << s.a << " / " << s.b;
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, NameKey,
    ::testing::Values(
        // Full-width letters, digits and signs; half-width katakana; a circled digit.
        Spellings{"Ａｍｙ１２３", "Amy123", true}, Spellings{"张三！（售后）", "张三!(售后)", true},
        Spellings{"ｻｸﾗ", "サクラ", true}, Spellings{"小王①", "小王1", true},
        // White space of every kind, anywhere.
        Spellings{" 王\t五 ", "王五", true}, Spellings{"Amy　王", "Amy王", true},
        Spellings{"Amy\u00a0王", "Amy 王", true},
        // Middle dots and hyphens are one separator, which is kept.
        Spellings{"让·保罗", "让•保罗", true}, Spellings{"让‧保罗", "让・保罗", true},
        Spellings{"让-保罗", "让·保罗", true}, Spellings{"让－保罗", "让–保罗", true},
        Spellings{"ｼﾞｬﾝ･ﾎﾟｰﾙ", "ジャン・ポール", true}, Spellings{"让-保罗", "让保罗", false},
        // Case and other letters still count.
        Spellings{"Amy王", "amy王", false}, Spellings{"张三", "张三丰", false},
        Spellings{"重名", "重命", false}, Spellings{"", " ", true}));

TEST(NameKey, PlainNamesAreTheirOwnKeyAndSeparatorsBecomeHyphens)
{
    EXPECT_EQ(contactNameKey("王五 Amy_2"), "王五Amy_2");
    EXPECT_EQ(contactNameKey("㐀王五"), "㐀王五");
    EXPECT_EQ(contactNameKey("Ｃｏｃｏ · 李"), "Coco-李");
}

// Column A from row 2 down; row 1 holds the labels.
xlsx::Sheet sheetOf(const std::vector<std::string> &names)
{
    xlsx::Sheet sheet;
    sheet.appendRow({"微信", "备注"});
    for (const std::string &name : names)
        sheet.appendRow({name, "note of " + name});
    return sheet;
}

struct Lookup {
    const char *name;
    int row;
};

class SpelledLookup : public ::testing::TestWithParam<Lookup> {};

TEST_P(SpelledLookup, ExactNameFirstThenTheUpperRowOfTheSameKey)
{
    xlsx::Sheet sheet =
        sheetOf({"Ａｍｙ 王", "Amy王", "Coco・李", "Coco•李", "ＶＩＰ－８８", "张三"});
    xlsx::Worksheet view(sheet);
    const ContactSheet contacts(view);
    EXPECT_EQ(contacts.findRow(QString::fromUtf8(GetParam().name)), GetParam().row)
        << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Names, SpelledLookup,
                         ::testing::Values(Lookup{"Amy王", 3},  // exact, below a same key
                                           Lookup{"Amy 王", 2}, // two with its key: the upper
                                           Lookup{"Ｃｏｃｏ•李", 4}, Lookup{"Coco-李", 4},
                                           Lookup{"VIP·88", 6}, Lookup{"张　三", 7},
                                           Lookup{"amy王", 0}, Lookup{"张三丰", 0},
                                           Lookup{"Coco李", 0}));

TEST(SpelledLookup, NumberInTheNameColumnNeverMatchesItsDigits)
{
    xlsx::Sheet sheet(
        R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>微信</t></is></c></row>
<row r="2"><c r="A2"><v>12345</v></c></row></sheetData></worksheet>)",
        {});
    xlsx::Worksheet view(sheet);
    EXPECT_EQ(ContactSheet(view).findRow(QStringLiteral("１２３４５")), 0);
    EXPECT_EQ(ContactSheet(view).findRow(QStringLiteral("12345")), 0);
}

} // namespace
