// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera/format_item.h"

#include <gtest/gtest.h>

namespace lensorva {
namespace {

TEST(FormatItemText, BuildsTheItemWithOneTrailingBlank)
{
    EXPECT_EQ(FormatItemText({1920, 1080, "MJPG"}), QStringLiteral("Res: 1920x1080 | Format: MJPG "));
    EXPECT_EQ(FormatItemText({640, 480, "RGB24"}), QStringLiteral("Res: 640x480 | Format: RGB24 "));
    // Bottom-up reports are not normalised.
    EXPECT_EQ(FormatItemText({640, -480, "YUY2"}), QStringLiteral("Res: 640x-480 | Format: YUY2 "));
}

struct ParseCase {
    const char* text;
    ParsedFormat expected;
};

class ParseFormatItemTest : public testing::TestWithParam<ParseCase> { };

TEST_P(ParseFormatItemTest, Parses)
{
    const ParseCase& c = GetParam();
    const ParsedFormat parsed = ParseFormatItem(QString::fromUtf8(c.text));
    EXPECT_EQ(parsed.Width, c.expected.Width) << c.text;
    EXPECT_EQ(parsed.Height, c.expected.Height) << c.text;
    EXPECT_EQ(parsed.Format, c.expected.Format) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Items, ParseFormatItemTest,
    testing::Values(ParseCase{"Res: 1920x1080 | Format: MJPG ", {1920, 1080, "MJPG"}},
                    ParseCase{"Res: 640x480 | Format: RGB24 ", {640, 480, "RGB2"}},
                    ParseCase{"Res: 640x-480 | Format: YUY2 ", {640, -480, "YUY2"}},
                    // No "Res: ": defaults for the size, the code is still read.
                    ParseCase{"1920x1080 | Format: MJPG ", {640, 480, "MJPG"}},
                    // No " |" after the "x": the width is read, the height falls back.
                    ParseCase{"Res: 1280x720 Format: MJPG ", {1280, 480, "MJPG"}},
                    // No "Format: ": empty code.
                    ParseCase{"Res: 800x600 | ", {800, 600, ""}},
                    // Blanks and control characters around the numbers are trimmed.
                    ParseCase{"Res:  \t320 x 240\t | Format: H264", {320, 240, "H264"}},
                    // An explicit sign is accepted.
                    ParseCase{"Res: +320x+240 | Format: ", {320, 240, ""}},
                    // Not numbers: defaults.
                    ParseCase{"Res: abcxdef | Format: MJ", {640, 480, "MJ"}},
                    ParseCase{"Res: 0x1F | Format: MJPG ", {0, 480, "MJPG"}},
                    // Out of 32-bit range: default.
                    ParseCase{"Res: 99999999999x2147483647 | Format: MJPG ", {640, 2147483647, "MJPG"}},
                    ParseCase{"Res: -2147483648x-2147483649 | Format: MJPG ", {-2147483648, 480, "MJPG"}},
                    // The first "x" anywhere counts, even before "Res: ".
                    ParseCase{"xRes: 1920x1080 | Format: MJPG ", {640, 480, "MJPG"}}, ParseCase{"", {640, 480, ""}},
                    // Codes are taken character by character, not byte by byte.
                    ParseCase{"Res: 10x20 | Format: é€ab ", {10, 20, "é€ab"}}));

// The frame rates of a format are asked for by its whole code, never the parsed four characters.
TEST(ItemFormatCode, IsTheWholeCodeWithoutTheItemsClosingBlank)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Res: 640x480 | Format: RGB24 ", "RGB24"},
        {"Res: 1920x1080 | Format: MJPG ", "MJPG"},
        {"Res: 160x120 | Format: Y16  ", "Y16 "}, // a code with a blank of its own keeps it
        {"Res: 10x20 | Format: é€ab ", "é€ab"},
        {"Res: 640x480 | Format: NV12", "NV12"},
        {"Res: 800x600 | ", ""},
    };
    for (const auto& [item, code] : cases)
        EXPECT_EQ(ItemFormatCode(QString::fromUtf8(item)), QString::fromUtf8(code)) << item;
    for (const char* code : {"RGB24", "MJPG", "Y16 "})
        EXPECT_EQ(ItemFormatCode(FormatItemText({8, 6, code})), QString::fromUtf8(code)) << "round trip of " << code;
}

} // namespace
} // namespace lensorva
