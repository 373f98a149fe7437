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
        QString error;
        const std::optional<QJsonObject> object = parseJsonObject(c.text, &error);
        EXPECT_EQ(object.has_value(), !c.repeats) << c.text;
        EXPECT_EQ(error.isEmpty(), !c.repeats) << c.text;
    }
}

TEST(JsonObject, TextThatIsNoObjectIsRefusedWithTheReason)
{
    for (const char *text : {"", "not json", "[1, 2]", "\"a\"", R"({"a": 1)", R"({"a\)"}) {
        QString error;
        EXPECT_FALSE(parseJsonObject(text, &error)) << text;
        EXPECT_FALSE(error.isEmpty()) << text;
    }
    EXPECT_EQ(parseJsonObject(R"({"a": [1, {"b": null}]})")->value("a").toArray().size(), 2);
}
