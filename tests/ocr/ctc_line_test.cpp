// Decoding a text-line network's scores into a name: CTC's merging, where spaces go, and
// which look-alike a Latin word takes.

#include "ocr/ctc_line.h"

#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace {

const QStringList kCharacters = {"",  "A", "l", "e", "x", "1", "0", "o", "2", "王",
                                 "②", "+", "K", "v", "I", "i", "n", "L", "y", " "};

int classOf(const QString &c)
{
    return c.isEmpty() ? 0 : int(kCharacters.indexOf(c));
}

// One step: each named class's share; "" is the blank.
using Step = std::map<QString, float>;

ocr::onnx::Tensor scores(const std::vector<Step> &steps)
{
    ocr::onnx::Tensor t;
    t.shape = {1, int64_t(steps.size()), int64_t(kCharacters.size())};
    t.data.assign(size_t(t.size()), 0.f);
    for (size_t s = 0; s < steps.size(); ++s)
        for (const auto &[c, share] : steps[s])
            t.data[s * size_t(kCharacters.size()) + size_t(classOf(c))] = share;
    return t;
}

Step only(const QString &c)
{
    return {{c, 1.f}};
}

// A blank step whose space share is `space`.
Step gap(float space)
{
    return {{"", 1.f - space}, {" ", space}};
}

struct Case {
    const char *what;
    std::vector<Step> steps;
    const char *line;
};

class DecodeLine : public ::testing::TestWithParam<Case> {};

TEST_P(DecodeLine, SpellsTheName)
{
    EXPECT_EQ(ocr::decodeLine(scores(GetParam().steps), kCharacters).text.toStdString(),
              GetParam().line)
        << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Steps, DecodeLine,
    ::testing::Values(
        Case{"repeats merge, a blank parts two alike",
             {only("A"), only("A"), only(""), only("A"), only("l")},
             "AAl"},
        Case{"a clear space share between a word and a name",
             {only("A"), only("l"), gap(0.05f), only(""), only("王")},
             "Al 王"},
        Case{"a share of thousandths is no space", {only("A"), gap(0.005f), only("王")}, "A王"},
        Case{"the space as the best class", {only("A"), gap(0.6f), only("王")}, "A 王"},
        Case{"no space beside a badge or a sign",
             {only("②"), gap(0.3f), only("A"), gap(0.3f), only("+")},
             "②A+"},
        Case{"no space before the first character", {gap(0.5f), only("王")}, "王"},
        Case{"no space inside a number, one beside it",
             {only("1"), gap(0.3f), only("2"), gap(0.3f), only("A")},
             "12 A"},
        Case{"a digit between letters takes the letter the network saw too",
             {only("A"), {{"1", 0.9f}, {"l", 0.05f}}, only("e"), only("x")},
             "Alex"},
        Case{"... unless the network gave it next to nothing",
             {only("A"), {{"1", 0.99f}, {"l", 0.001f}}, only("e"), only("x")},
             "A1ex"},
        Case{"a digit ending a word needs the network torn",
             {only("L"), only("e"), {{"0", 0.6f}, {"o", 0.35f}}, only("+")},
             "Leo+"},
        Case{"... a sure digit there stays",
             {only("L"), only("e"), {{"0", 0.9f}, {"o", 0.05f}}, only("+")},
             "Le0+"},
        Case{"digits of a number stay digits",
             {only("A"), {{"1", 0.6f}, {"l", 0.4f}}, only("2")},
             "A12"},
        Case{"a digit after Chinese stays", {only("王"), {{"1", 0.6f}, {"l", 0.4f}}}, "王1"},
        Case{"a capital inside a lower-case word",
             {only("K"), only("e"), only("v"), {{"I", 0.5f}, {"i", 0.45f}}, only("n")},
             "Kevin"},
        Case{"a capital starting a word stays",
             {{{"I", 0.5f}, {"l", 0.45f}}, only("v"), only("y")},
             "Ivy"},
        Case{"the runner-up of a character's strongest step counts",
             {only("A"), {{"1", 0.99f}, {"l", 0.001f}}, {{"1", 0.8f}, {"l", 0.2f}}, only("e")},
             "Ale"}));

TEST(DecodeLine, TellsHowSureItsWeakestCharacterIs)
{
    EXPECT_FLOAT_EQ(
        ocr::decodeLine(scores({only("A"), {{"1", 0.6f}, {"l", 0.3f}}, {{"1", 0.8f}}, only("e")}),
                        kCharacters)
            .weakestShare,
        0.8f);
    EXPECT_FLOAT_EQ(ocr::decodeLine(scores({only(""), gap(0.3f)}), kCharacters).weakestShare, 1.f);
}

} // namespace
