// JSON objects from outside: a key an object repeats is refused before Qt's parser, which
// leaks the earlier value, sees the text.
#include "codes/common/json_object.h"

#include <QJsonArray>
#include <gtest/gtest.h>

TEST(JsonObject, AKeyRepeatedInAnyObjectIsRefused)
{
    const struct {
        const char *text;
        bool repeats;
    } cases[] = {
        {R"({"a": {"x": 1}, "a": 2})", true},
        {R"({"words_result": [{"words": "x", "words": "y"}]})", true},
        {R"({"a": 1, "\u0061": 2})", true}, // the same key after its escape
        {R"({"a\"b": 1, "a\"b": 2})", true},
        {R"({"a": 1, "b": {"a": 1}, "c": [{"a": 1}, {"a": 2}]})", false},
        {R"({"a": "a", "b": ["a", "a"]})", false}, // values, not keys
        {R"({"a\\": 1, "a": 2})", false},
        {R"({"Enter键": 2, "Ctrl_Enter键": 0})", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(repeatsAKey(c.text), c.repeats) << c.text;
        const cn::Result<QJsonObject> object = parseJsonObject(c.text);
        EXPECT_EQ(object.ok(), !c.repeats) << c.text;
        EXPECT_EQ(object.status().error.empty(), !c.repeats) << c.text;
    }
}

TEST(JsonObject, TextThatIsNoObjectIsRefusedWithTheReason)
{
    // A raw NUL: Qt compares keys only up to it, and would leak on these two (a fuzzer's find).
    const char raw[] = "{\"E\0\xe9\x94\xae\": {\"x\": [2]}, \"E\0\xe9\x96\xae\": 3}";
    const QByteArray nulInKeys(raw, sizeof raw - 1);
    for (const QByteArray &text :
         {QByteArray(), QByteArray("not json"), QByteArray("[1, 2]"), QByteArray("\"a\""),
          QByteArray(R"({"a": 1)"), QByteArray(R"({"a\)"), nulInKeys}) {
        const cn::Result<QJsonObject> object = parseJsonObject(text);
        EXPECT_FALSE(object) << text.toStdString();
        EXPECT_FALSE(object.status().error.empty()) << text.toStdString();
    }
    EXPECT_EQ(parseJsonObject(R"({"a": [1, {"b": null}]})")->value("a").toArray().size(), 2);
}
