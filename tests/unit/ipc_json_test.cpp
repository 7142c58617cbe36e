// SPDX-License-Identifier: GPL-3.0-or-later
#include "ipc/json_flatten.h"
#include "platform/json_build.h"
#include "platform/json_reader.h"
#include "platform/json_writer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <string>

namespace lensorva {
namespace {

// Wraps inner in depth pairs of brackets; Nested(2, "1") gives "[[1]]".
std::string Nested(int depth, const std::string& inner = "")
{
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

// Each text must hold exactly one JSON value with only JSON white space around it. Trailing
// commas, single quotes, a lone surrogate escape and a raw control character inside a string are
// refused.
TEST(ParseJson, AcceptsExactlyOneValue)
{
    // The nesting limit counts the enclosing object too: 512 bare arrays pass and 513 fail, while
    // inside an object 511 arrays pass and 512 make 513 levels and fail.
    const std::pair<std::string, bool> cases[] = {
        {"{}", true},
        {" \t\r\n{} \n", true},
        {"[1,2]", true},
        {"\"text\"", true},
        {"-0", true},
        {"", false},
        {"   ", false},
        {"{} {}", false},
        {"{}x", false},
        {"{\"a\":1,}", false},
        {"{'a':1}", false},
        {"\xEF\xBB\xBF{}", false}, // a byte order mark is no white space
        {"{\"a\":\"\\ud800\"}", false},
        {"{\"a\":\"\x01\"}", false},
        {Nested(512), true},
        {Nested(513), false},
        {"{\"a\":" + Nested(511) + "}", true},
        {"{\"a\":" + Nested(512) + "}", false},
    };
    // Only the first 40 characters are printed on failure, so the deep cases do not flood the
    // output.
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(ParseJson(text).has_value(), valid) << text.substr(0, 40);
}

// ParseJson keeps members in input order with duplicates, and keeps number text as written. So
// "-0", "1.50", "1E+2" and integers beyond 64 bits survive unchanged.
TEST(ParseJson, KeepsOrderDuplicatesAndNumberText)
{
    const auto value =
        ParseJson(R"({"b":1,"a":-0,"b":1.50,"c":1E+2,"d":12345678901234567890123,"e":-9223372036854775808,)"
                  R"("f":[0, 7 ,-3],"g":"\u00e9\n\"","h":null,"i":true,"j":false,"k":{}})");
    ASSERT_TRUE(value);
    ASSERT_TRUE(value->IsObject());
    std::vector<std::pair<std::string, std::string>> seen;
    // The text field holds a string's decoded content or a number's source text. As the expected
    // list shows, it is empty for arrays, objects, null and booleans.
    for (const TJsonMember& member : value->members)
        seen.emplace_back(member.name, member.value.text);
    const std::vector<std::pair<std::string, std::string>> expected = {{"b", "1"},
                                                                       {"a", "-0"},
                                                                       {"b", "1.50"},
                                                                       {"c", "1E+2"},
                                                                       {"d", "12345678901234567890123"},
                                                                       {"e", "-9223372036854775808"},
                                                                       {"f", ""},
                                                                       {"g", "\xC3\xA9\n\""},
                                                                       {"h", ""},
                                                                       {"i", ""},
                                                                       {"j", ""},
                                                                       {"k", ""}};
    EXPECT_EQ(seen, expected);
    // Member 6 is "f". Its items keep their number text without the spaces around them in the
    // source.
    const TJsonValue& array = value->members[6].value;
    ASSERT_EQ(array.items.size(), 3u);
    EXPECT_EQ(array.items[0].text, "0");
    EXPECT_EQ(array.items[1].text, "7");
    EXPECT_EQ(array.items[2].text, "-3");
    // Find returns the first member of that name, so "b" yields "1", not "1.50".
    EXPECT_EQ(value->Find("b")->text, "1") << "the first of duplicate members";
    // A bare scalar at the top level also counts as one value, and its text is set the same way.
    EXPECT_EQ(ParseJson("42")->text, "42");
    EXPECT_EQ(ParseJson(" -17 ")->text, "-17");
}

TEST(JsonWriter, EscapesOnlyQuoteBackslashAndControlCharacters)
{
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "\"plain\""},
        {"a\"b\\c", R"("a\"b\\c")"},
        {"\xC3\xA9", "\"\xC3\xA9\""}, // é as its two UTF-8 bytes, not \u00e9
        {"/", "\"/\""},
        {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {std::string("\x01\x1f\x00", 3), R"("\u0001\u001f\u0000")"},
        {"\x7f", "\"\x7f\""},
    };
    for (const auto& [text, expected] : cases) {
        std::string out;
        AppendJsonString(out, text);
        EXPECT_EQ(out, expected);
        // nlohmann::json acts as an independent strict reader, confirming that each output decodes
        // back to the original bytes.
        EXPECT_EQ(nlohmann::json::parse(out).get<std::string>(), text) << "a strict reader gets the text back";
    }
}

// AddPair appends instead of replacing, so both "Status" members appear in call order. AddNumber
// writes 3000000000, beyond the int32 range, without a sign.
TEST(JsonWriter, ResponseIsCompactInOrderWithAnUnsignedTickCount)
{
    TJsonResponse response;
    response.AddPair(QStringLiteral("Status"), QStringLiteral("OK: Batch process completed"));
    response.AddPair(QStringLiteral("Status"), QStringLiteral("Exception: 'x\"\\é' is wrong"));
    response.AddNumber(QStringLiteral("TickCount"), 3000000000u);
    EXPECT_EQ(response.ToJsonText(), "{\"Status\":\"OK: Batch process completed\","
                                     "\"Status\":\"Exception: 'x\\\"\\\\\xC3\xA9' is wrong\","
                                     "\"TickCount\":3000000000}");
    TJsonResponse maximum;
    // 4294967295 is the largest uint32 value and must be written in full.
    maximum.AddNumber(QStringLiteral("TickCount"), 4294967295u);
    EXPECT_EQ(maximum.ToJsonText(), "{\"TickCount\":4294967295}");
}

TEST(JsonWriter, RequestTextRoundTrips)
{
    const std::string text = R"({"b":1,"b":-0.5e3,"s":"\"\\\u0001é","a":[true,false,null,{}],"o":{"x":[]}})";
    const auto value = ParseJson(text);
    ASSERT_TRUE(value);
    const std::string written = WriteJson(*value);
    EXPECT_EQ(written,
              "{\"b\":1,\"b\":-0.5e3,\"s\":\"\\\"\\\\\\u0001\xC3\xA9\",\"a\":[true,false,null,{}],\"o\":{\"x\":[]}}");
    EXPECT_EQ(WriteJson(*ParseJson(written)), written);
}

// The result starts with a stale entry to show that FlattenJSONObject replaces earlier contents
// instead of appending to them.
TEST(FlattenJSONObject, ListsEveryMemberAsText)
{
    TJsonArrayResult result = {{QStringLiteral("stale"), QStringLiteral("entry")}};
    FlattenJSONObject(QString::fromUtf8(R"({"Brightness":120,"Brightness":-5,"x":1.5,"s":"a\"é","t":true,"f":false,)"
                                        R"("n":null,"o":{"p":1},"a":[1,2],"":"empty key"})"),
                      result);
    // Scalars become their text, with true, false and null spelled out. Object and array members
    // give an empty value, and the empty key gives an empty name.
    const TJsonArrayResult expected = {{QStringLiteral("Brightness"), QStringLiteral("120")},
                                       {QStringLiteral("Brightness"), QStringLiteral("-5")},
                                       {QStringLiteral("x"), QStringLiteral("1.5")},
                                       {QStringLiteral("s"), QStringLiteral("a\"é")},
                                       {QStringLiteral("t"), QStringLiteral("true")},
                                       {QStringLiteral("f"), QStringLiteral("false")},
                                       {QStringLiteral("n"), QStringLiteral("null")},
                                       {QStringLiteral("o"), QString()},
                                       {QStringLiteral("a"), QString()},
                                       {QString(), QStringLiteral("empty key")}};
    EXPECT_EQ(result, expected);

    // A U+FEFF at the start of a key or value is kept as a character of that text.
    FlattenJSONObject(QStringLiteral("{\"\uFEFFkey\":\"\uFEFFvalue\"}"), result);
    EXPECT_EQ(result, (TJsonArrayResult{{QStringLiteral("\uFEFFkey"), QStringLiteral("\uFEFFvalue")}}))
        << "a leading U+FEFF is part of the text";

    // Empty text, an unclosed object, a top-level array and trailing text each leave the result
    // empty.
    for (const char* invalid : {"", "{", "[1,2]", "{} trailing"}) {
        FlattenJSONObject(QString::fromUtf8(invalid), result);
        EXPECT_TRUE(result.empty()) << invalid;
    }
}

// The overload that takes an already parsed TJsonValue must give the same pairs as the text
// overload. This covers escapes, a NUL escape, a surrogate pair, raw UTF-8 and the empty object.
TEST(FlattenJSONObject, TheRequestReadGivesWhatItsTextGives)
{
    for (const char* text :
         {R"({"Brightness":120,"Brightness":-5,"x":1.50,"y":-0,"z":1E+2,"big":12345678901234567890123})",
          R"({"s":"a\"\u00e9\u0000","t":true,"f":false,"n":null,"o":{"p":1},"a":[1,2],"":"empty key"})",
          "{\"\xEF\xBB\xBFkey\":\"\xEF\xBB\xBFvalue\",\"\xF0\x9F\x93\xB7\":\"\\ud83d\\udcf7\"}", "{}"}) {
        const std::optional<TJsonValue> request = ParseJson(text);
        ASSERT_TRUE(request) << text;
        TJsonArrayResult fromText, fromRequest = {{QStringLiteral("stale"), QStringLiteral("entry")}};
        FlattenJSONObject(QString::fromUtf8(text), fromText);
        FlattenJSONObject(*request, fromRequest);
        EXPECT_EQ(fromRequest, fromText) << text;
        // Equal counts show that no member is dropped or merged, duplicates included.
        EXPECT_EQ(fromRequest.size(), request->members.size()) << text;
    }
    // Parsed values other than objects also clear the result.
    for (const char* notAnObject : {"[1,2]", "\"text\"", "7", "null"}) {
        TJsonArrayResult result = {{QStringLiteral("stale"), QStringLiteral("entry")}};
        FlattenJSONObject(*ParseJson(notAnObject), result);
        EXPECT_TRUE(result.empty()) << notAnObject;
    }
}

// TryGetJSONString finds the first member with the exact, case-sensitive name and returns scalars
// as text, null as an empty string. For objects, arrays and absent names it returns false and also
// empties the output.
TEST(TryGetJSONString, ReadsScalarsAndRefusesContainers)
{
    const auto request =
        ParseJson(R"({"Resolution":"640x480","Resolution":"1920","n":null,"i":7,"b":false,"o":{},"a":[]})");
    ASSERT_TRUE(request);
    const std::tuple<const char*, bool, QString> cases[] = {
        {"Resolution", true, QStringLiteral("640x480")},
        {"n", true, QString()},
        {"i", true, QStringLiteral("7")},
        {"b", true, QStringLiteral("false")},
        {"o", false, QString()},
        {"a", false, QString()},
        {"resolution", false, QString()},
        {"missing", false, QString()},
    };
    for (const auto& [path, found, expected] : cases) {
        // The output starts non-empty so that each case shows it is overwritten on success and on
        // failure alike.
        QString text = QStringLiteral("left over");
        EXPECT_EQ(TryGetJSONString(*request, QString::fromUtf8(path), text), found) << path;
        EXPECT_EQ(text, expected) << path;
    }
}

// AddValue inserts the array as JSON rather than quoted text, integers and doubles are written as
// numbers, and NaN, which JSON cannot hold, is written as null.
TEST(JsonWriter, AnswersCarryArraysObjectsAndNumbersAsJson)
{
    TJsonValue control = JsonObject();
    AddMember(control, "name", JsonString(QStringLiteral("Brightness")));
    AddMember(control, "value", JsonInteger(-64));
    AddMember(control, "auto", JsonNull());
    AddMember(control, "mean", JsonNumber(0.25));
    AddMember(control, "nan", JsonNumber(std::nan("")));
    TJsonValue list = JsonArray();
    AddItem(list, control);
    AddItem(list, JsonBool(true));
    TJsonResponse response;
    response.AddPair(QStringLiteral("Status"), QStringLiteral("OK"));
    response.AddValue(QStringLiteral("Controls"), list);
    EXPECT_EQ(
        response.ToJsonText(),
        R"({"Status":"OK","Controls":[{"name":"Brightness","value":-64,"auto":null,"mean":0.25,"nan":null},true]})");
}

} // namespace
} // namespace lensorva
