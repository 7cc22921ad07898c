#include "platform/foundation/JSON.h"

#include <gtest/gtest.h>

TEST(JSON, NumbersAndNumericTextsStayApart) {
    auto reply = NSJSONSerialization::JSONObjectWithData(
        R"({"code": 200, "message": "ok", "list": [{"code": "200", "ratio": 0.5, "ok": true, "none": null}]})");
    ASSERT_TRUE(reply);
    const Value& number = (*reply)["code"];
    const Value& text = (*reply)["list"][0]["code"];
    EXPECT_TRUE(number.isInteger());
    EXPECT_TRUE(text.isText());
    EXPECT_EQ(number.intValue(), 200);
    EXPECT_EQ(text.intValue(), 200);
    EXPECT_NE(number, text);
    EXPECT_TRUE((*reply)["list"][0]["ratio"].isReal());
    EXPECT_TRUE((*reply)["list"][0]["ok"].isBool());
    EXPECT_TRUE((*reply)["list"][0].containsKey("none"));
    EXPECT_TRUE((*reply)["list"][0]["none"].isNull());

    // Written back, each keeps its kind.
    auto compact = NSJSONSerialization::dataWithJSONObject(*reply);
    ASSERT_TRUE(compact);
    EXPECT_EQ(*compact, R"({"code":200,"message":"ok","list":[{"code":"200","ratio":0.5,"ok":true,"none":null}]})");
    auto again = NSJSONSerialization::JSONObjectWithData(*compact);
    ASSERT_TRUE(again);
    EXPECT_TRUE((*again)["code"].isInteger());
    EXPECT_TRUE((*again)["list"][0]["code"].isText());
}

TEST(JSON, KeepsTheDocumentsKeyOrder) {
    auto doc = NSJSONSerialization::JSONObjectWithData(R"({"z": 1, "a": 2, "m": {"y": 1, "b": 2}})");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->allKeys(), (std::vector<std::string>{"z", "a", "m"}));
    EXPECT_EQ(*NSJSONSerialization::dataWithJSONObject(*doc), R"({"z":1,"a":2,"m":{"y":1,"b":2}})");
}

TEST(JSON, PrettyPrinted) {
    Value v = Value::dict({{"code", 200}, {"list", Value::array({1, "a"})}});
    EXPECT_EQ(*NSJSONSerialization::dataWithJSONObject(v, NSJSONWritingPrettyPrinted),
              "{\n  \"code\": 200,\n  \"list\": [\n    1,\n    \"a\"\n  ]\n}");
}

TEST(JSON, LargeAndUnicodeValues) {
    auto doc =
        NSJSONSerialization::JSONObjectWithData(R"(["提示", "\u63d0", 9223372036854775807, 18446744073709551615, -5])");
    ASSERT_TRUE(doc);
    EXPECT_EQ((*doc)[0].text(), "提示");
    EXPECT_EQ((*doc)[1].text(), "提");
    EXPECT_EQ((*doc)[2].longLongValue(), 9223372036854775807LL);
    EXPECT_TRUE((*doc)[3].isUnsignedInteger());  // beyond a signed 64-bit integer, still whole
    EXPECT_EQ((*doc)[3].unsignedLongLongValue(), 18446744073709551615ull);
    EXPECT_EQ(*NSJSONSerialization::dataWithJSONObject(Value::array({(*doc)[3]})), "[18446744073709551615]");
    EXPECT_EQ((*doc)[4].intValue(), -5);
}

TEST(JSON, MalformedDocumentsAreErrors) {
    const char* bad[] = {
        "", "{", R"({"code": 200,})", R"({"code": 200} trailing)", R"({code: 200})", "[1, 2", "\"\xff\xfe\"", "nul",
    };
    for (const char* text : bad) {
        std::string error;
        EXPECT_FALSE(NSJSONSerialization::JSONObjectWithData(text, NSJSONReadingAllowFragments, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(JSON, RawNulAnywhereIsAnError) {
    using namespace std::string_literals;
    // Each would otherwise read as the part before the NUL.
    for (const std::string& text : {"123\0"s, "[1]\0garbage"s, "{\"a\":1}\0{\"b\":"s, "[\"a\0b\"]"s, "\0"s}) {
        std::string error;
        EXPECT_FALSE(NSJSONSerialization::JSONObjectWithData(text, NSJSONReadingAllowFragments, &error)) << text.size();
        EXPECT_FALSE(error.empty());
    }
    // An escaped NUL inside a text is JSON, and stays in the text.
    EXPECT_EQ(NSJSONSerialization::JSONObjectWithData(R"(["a\u0000b"])"), Value::array({"a\0b"s}));
}

TEST(JSON, FragmentsOnlyWhenAllowed) {
    EXPECT_FALSE(NSJSONSerialization::JSONObjectWithData("200"));
    EXPECT_FALSE(NSJSONSerialization::JSONObjectWithData("null"));
    auto fragment = NSJSONSerialization::JSONObjectWithData("\"200\"", NSJSONReadingAllowFragments);
    ASSERT_TRUE(fragment);
    EXPECT_EQ(fragment->text(), "200");
}

TEST(JSON, HostileNestingIsRefusedNotACrash) {
    std::string deep(100000, '[');
    std::string error;
    EXPECT_FALSE(NSJSONSerialization::JSONObjectWithData(deep + std::string(100000, ']'), NSJSONReadingNone, &error));
    EXPECT_NE(error.find("deep"), std::string::npos);
    std::string fine(100, '[');
    EXPECT_TRUE(NSJSONSerialization::JSONObjectWithData(fine + std::string(100, ']')));
}

TEST(JSON, ValuesWithoutAJSONFormAreErrors) {
    const Value bad[] = {
        Value::dict({{"blob", Value::data("ab")}}),
        Value::array({Value::date(0)}),
        Value::array({std::numeric_limits<double>::infinity()}),
        Value::dict({{"text", "\xff"}}),
    };
    for (const Value& v : bad) {
        std::string error;
        EXPECT_FALSE(NSJSONSerialization::dataWithJSONObject(v, NSJSONWritingNone, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(NSJSONSerialization::isValidJSONObject(v));
    }
    EXPECT_TRUE(NSJSONSerialization::isValidJSONObject(Value::dict({{"a", Value()}})));
}
