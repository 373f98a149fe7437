#include "utf8/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Decoded {
    const char *name;
    std::string bytes;
    std::vector<char32_t> codes;
};

std::vector<char32_t> decodeAll(const std::string &bytes)
{
    std::vector<char32_t> codes;
    for (std::size_t at = 0; at < bytes.size();)
        codes.push_back(utf8::decodeNext(bytes, at));
    return codes;
}

} // namespace

TEST(Utf8, EncodesEveryLengthAndReplacesWhatHasNoForm)
{
    EXPECT_EQ(utf8::encode(U'A'), "A");
    EXPECT_EQ(utf8::encode(0x7F), "\x7F");
    EXPECT_EQ(utf8::encode(0x80), "\xC2\x80");
    EXPECT_EQ(utf8::encode(0xE9), "\xC3\xA9");
    EXPECT_EQ(utf8::encode(0x7FF), "\xDF\xBF");
    EXPECT_EQ(utf8::encode(0x800), "\xE0\xA0\x80");
    EXPECT_EQ(utf8::encode(U'张'), "张");
    EXPECT_EQ(utf8::encode(0xFFFF), "\xEF\xBF\xBF");
    EXPECT_EQ(utf8::encode(0x1F600), "😀");
    EXPECT_EQ(utf8::encode(0x10FFFF), "\xF4\x8F\xBF\xBF");
    const std::string replacement = "\xEF\xBF\xBD";
    EXPECT_EQ(utf8::encode(0xD800), replacement);
    EXPECT_EQ(utf8::encode(0xDFFF), replacement);
    EXPECT_EQ(utf8::encode(0x110000), replacement);
}

TEST(Utf8, DecodesWellFormedTextAndReplacesEachIllFormedByte)
{
    constexpr char32_t R = utf8::kReplacement;
    const std::vector<Decoded> cases = {
        {"ascii and CJK", "a张三", {U'a', U'张', U'三'}},
        {"four bytes", "表😀", {U'表', 0x1F600}},
        {"highest code point", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
        {"stray continuation byte",
         "\x80"
         "a",
         {R, U'a'}},
        {"lead F0 before ASCII",
         "\xF0"
         "abc",
         {R, U'a', U'b', U'c'}},
        {"lead F0 at the end", "a\xF0", {U'a', R}},
        {"three-byte lead cut short", "\xE5\xBC", {R, R}},
        {"overlong two bytes", "\xC0\xAF", {R, R}},
        {"overlong three bytes", "\xE0\x80\xAF", {R, R, R}},
        {"overlong four bytes", "\xF0\x80\x80\xAF", {R, R, R, R}},
        {"surrogate", "\xED\xA0\x80", {R, R, R}},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"lead F5 and up", "\xF5\x80", {R, R}},
        {"continuation replaced by a new lead", "\xE5\xE5\xBC\xA0", {R, U'张'}},
    };
    for (const Decoded &c : cases)
        EXPECT_EQ(decodeAll(c.bytes), c.codes) << c.name;
}
