// SPDX-License-Identifier: GPL-3.0-or-later
#include "ipc/command_error.h"
#include "ipc/command_text.h"
#include "ipc/tick_stopwatch.h"
#include "ipc/value_conversion.h"

#include <gtest/gtest.h>

#include <limits>

namespace lensorva {
namespace {

// Each case must parse through TryStrToInt. A leading "$", "x" or "0x" marks hexadecimal, and hex
// values wider than 31 bits wrap into the signed range, so "$FFFFFFFF" reads as -1 and
// "0x80000000" as the int32 minimum.
TEST(StrToInt, ReadsDecimalAndHexadecimal)
{
    // Leading spaces are accepted here, but the rejection test below refuses trailing spaces, a
    // space inside the digits and a leading tab.
    const std::pair<const char*, int32_t> cases[] = {
        {"120", 120},
        {"-5", -5},
        {"+7", 7},
        {"   42", 42},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int32_t>::min()},
        {"$1F", 31},
        {"x1f", 31},
        {"0x10", 16},
        {"-$10", -16},
        {"$FFFFFFFF", -1},
        {"0x80000000", std::numeric_limits<int32_t>::min()},
    };
    for (const auto& [text, expected] : cases) {
        const auto value = TryStrToInt(QString::fromUtf8(text));
        // ASSERT ends the test at the first case that fails to parse, so the dereference on the
        // next line never reads an empty optional.
        ASSERT_TRUE(value) << text;
        EXPECT_EQ(*value, expected) << text;
    }
}

TEST(StrToInt, RejectsEverythingElseWithTheExactText)
{
    // The cases include values one past each int32 end, a nine-digit hex value, an upper-case "0X"
    // prefix, a lone prefix with no digits, non-ASCII digits, and signs doubled or mixed. Each
    // must fail both the Try form and the throwing form.
    for (const char* text : {"",  " ",  "-",          "1.5",  "1e3", "12 ",  "1 2",  "\t5", "2147483648", "-2147483649",
                             "$", "0x", "$100000000", "0X10", "$G",  "true", "null", "١٢",  "--1",        "+-1"}) {
        EXPECT_FALSE(TryStrToInt(QString::fromUtf8(text))) << text;
        // StrToInt must throw TCommandError rather than return. A return reaches ADD_FAILURE, and
        // an exception of any other type escapes the catch and fails the test.
        try {
            StrToInt(QString::fromUtf8(text));
            ADD_FAILURE() << "accepted " << text;
        } catch (const TCommandError& error) {
            // The message quotes the input unchanged, so the empty input yields "'' is not a valid
            // integer value".
            EXPECT_EQ(QString::fromUtf8(error.what()),
                      QStringLiteral("'%1' is not a valid integer value").arg(QString::fromUtf8(text)));
        }
    }
}

// Unlike StrToInt, spaces on both sides are accepted and exponents are read. "1e-400" underflows
// to zero and is accepted, while "1e999" overflows and is rejected below.
TEST(StrToFloat, ReadsDecimalTextWithAPoint)
{
    const std::pair<const char*, double> cases[] = {
        {"2", 2.0},  {"0.25", 0.25}, {"-1.5", -1.5},  {"+3", 3.0},      {" 1.5 ", 1.5},
        {".5", 0.5}, {"5.", 5.0},    {"1e3", 1000.0}, {"2.5E-1", 0.25}, {"1e-400", 0.0},
    };
    for (const auto& [text, expected] : cases) {
        const auto value = TryStrToFloat(QString::fromUtf8(text));
        ASSERT_TRUE(value) << text;
        EXPECT_DOUBLE_EQ(*value, expected) << text;
    }
    // Hexadecimal, a comma as the decimal mark, an exponent with no digits, trailing letters and
    // the spelled names of infinity and NaN are all refused.
    for (const char* text :
         {"", ".", "1,5", "inf", "nan", "Infinity", "0x10", "1e", "1e+", "1e999", "--1", "1.5s", "true"}) {
        EXPECT_FALSE(TryStrToFloat(QString::fromUtf8(text))) << text;
        try {
            StrToFloat(QString::fromUtf8(text));
            ADD_FAILURE() << "accepted " << text;
        } catch (const TCommandError& error) {
            EXPECT_EQ(QString::fromUtf8(error.what()),
                      QStringLiteral("'%1' is not a valid floating point value").arg(QString::fromUtf8(text)));
        }
    }
}

// The stopwatch starts 0x100 ticks below the point where the 32-bit counter wraps; Elapsed takes
// the counter's current value.
TEST(TickStopwatch, CountsAcrossTheWrapAround)
{
    TTickStopwatch stopwatch(0xFFFFFF00u);
    // 0xFFFFFFFF - 0xFFFFFF00 = 0xFF.
    EXPECT_EQ(stopwatch.Elapsed(0xFFFFFFFFu), 0xFFu);
    // After the counter wraps to 0x10, the count is 0x100 ticks up to the wrap plus 0x10 past it,
    // so 0x110 rather than a huge unsigned difference.
    EXPECT_EQ(stopwatch.Elapsed(0x00000010u), 0x110u) << "the wrap neither ends nor prolongs the wait";
    // Read often enough, it goes on past one whole turn of the counter.
    uint32_t now = 0x10;
    // Four reads of 2^30 ticks each add one whole turn of 2^32. Every read sees only a quarter
    // turn, so none is lost, and the total needs more than 32 bits.
    for (int i = 0; i < 4; ++i)
        stopwatch.Elapsed(now += 0x40000000u);
    EXPECT_EQ(stopwatch.Elapsed(now), 0x110u + 0x100000000ull);
}

TEST(CommandText, MatchingAndPaddingRules)
{
    // PadLeft fills with spaces on the left up to the width and leaves longer text untruncated.
    EXPECT_EQ(PadLeft(QStringLiteral("ab"), 5), QStringLiteral("   ab"));
    EXPECT_EQ(PadLeft(QStringLiteral("VideoProcAmp_Brightness"), 20), QStringLiteral("VideoProcAmp_Brightness"));

    // NameContains is case-sensitive, and an empty fragment never matches.
    EXPECT_TRUE(NameContains(QStringLiteral("VideoProcAmp_Brightness"), QStringLiteral("Brightness")));
    EXPECT_FALSE(NameContains(QStringLiteral("VideoProcAmp_Brightness"), QStringLiteral("brightness")));
    EXPECT_FALSE(NameContains(QStringLiteral("VideoProcAmp_Brightness"), QString()));

    // AutoFragment accepts the prefix "auto_" in any letter case and returns the rest, which is
    // empty for "Auto_". When "auto" is not followed directly by an underscore, it returns
    // nullopt.
    const std::pair<const char*, std::optional<QString>> autoKeys[] = {
        {"AUTO_Exposure", QStringLiteral("Exposure")},
        {"auto_Focus_x", QStringLiteral("Focus_x")},
        {"Auto_", QString()},
        {"autoExposure", std::nullopt},
        {"autox_Focus", std::nullopt},
        {"CameraControl_Focus", std::nullopt},
    };
    for (const auto& [key, fragment] : autoKeys)
        EXPECT_EQ(AutoFragment(QString::fromUtf8(key)), fragment) << key;

    // SameText ignores ASCII letter case but does not fold the long s (U+017F) to a plain "s".
    EXPECT_TRUE(SameText(QStringLiteral("Save File"), QStringLiteral("save file")));
    EXPECT_FALSE(SameText(QStringLiteral("ſave file"), QStringLiteral("save file")));

    // The directory part keeps its trailing slash; a name without any slash gives an empty
    // QString.
    EXPECT_EQ(DirectoryPart(QStringLiteral("/tmp/shots/a.png")), QStringLiteral("/tmp/shots/"));
    EXPECT_EQ(DirectoryPart(QStringLiteral("/a.png")), QStringLiteral("/"));
    EXPECT_EQ(DirectoryPart(QStringLiteral("a.png")), QString());
}

} // namespace
} // namespace lensorva
