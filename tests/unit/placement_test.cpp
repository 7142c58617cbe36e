// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/placement.h"

#include <gtest/gtest.h>

#include <climits>

namespace lensorva {
namespace {

// Each case clamps stored top and left edges, in that order as the first case shows, on a
// 1920x1080 area. The upper bound of an edge is the area minus the window, e.g. 1920-1000=920 for
// the left and 1080-800=280 for the top.
TEST(Placement, ClampsToTheWorkArea)
{
    struct Case {
        WindowEdges stored;
        int width, height;
        WindowEdges expected;
        const char* what;
    };
    // For a 3000x2000 window those bounds go negative: 1080-2000=-920 and 1920-3000=-1080. Edges
    // below 0 come out as 0, while edges of 0 or more take the negative bounds.
    const Case cases[] = {
        {{-50, 100}, 1000, 800, {0, 100}, "a top above the screen becomes 0"},
        {{100, 5000}, 1000, 800, {100, 920}, "a left of 5000 on a 1920-wide area with a 1000-wide window"},
        {{100, 200}, 1000, 800, {100, 200}, "inside: unchanged"},
        {{280, 920}, 1000, 800, {280, 920}, "touching the bottom right corner"},
        {{-1, -1}, 3000, 2000, {0, 0}, "larger than the area, edges below 0"},
        {{0, 0}, 3000, 2000, {-920, -1080}, "larger than the area, edges of 0 take the negative upper bound"},
        {{50, 10}, 3000, 2000, {-920, -1080}, "larger than the area, positive edges too"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClampToWorkArea(c.stored, c.width, c.height, 1920, 1080), c.expected) << c.what;
}

TEST(Placement, KeepsTheTitleBarOnAWorkAreaAwayFromTheOrigin)
{
    const QRect area(0, 30, 1366, 738); // a panel along the top of a 1366x768 screen
    struct Case {
        WindowEdges stored;
        QSize outer;
        WindowEdges expected;
        const char* what;
    };
    // The area spans y 30 to 768. So the largest integers land at 768-600=168 and 1366-800=566,
    // and anything above the area lands at top 30. A window taller than its 738 rows also stays at
    // top 30.
    const Case cases[] = {
        {{100, 200}, {800, 600}, {100, 200}, "inside: unchanged"},
        {{0, 0}, {800, 600}, {30, 0}, "above the area: moved down onto it"},
        {{INT_MIN, INT_MIN}, {800, 600}, {30, 0}, "the smallest integers"},
        {{INT_MAX, INT_MAX}, {800, 600}, {168, 566}, "the largest integers"},
        {{50, 10}, {800, 900}, {30, 10}, "taller than the area: hangs from its top, never above it"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeepOnWorkArea(c.stored, c.outer, area), c.expected) << c.what;
}

TEST(Placement, AStoredSizeOutsideTheWorkAreaReadsAsTheFallback)
{
    const QSize area(1366, 768);
    const QSize fallback(1000, 700);
    struct Case {
        long long width, height;
        QSize expected;
        const char* what;
    };
    // Width and height are judged independently: 1367 exceeds 1366, so only the width becomes
    // 1000. Both are long long, so stored values outside int's range can be passed in.
    const Case cases[] = {
        {800, 600, {800, 600}, "an ordinary size"},
        {1366, 768, {1366, 768}, "exactly the work area"},
        {1367, 600, {1000, 600}, "one pixel too wide"},
        {INT_MIN, INT_MIN, {1000, 700}, "the smallest integers"},
        {20000, 20000, {1000, 700}, "a huge window"},
        {MinimumStoredExtent - 1, MinimumStoredExtent, {1000, MinimumStoredExtent}, "too small to use"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BoundedStoredSize(c.width, c.height, fallback, area), c.expected) << c.what;
}

TEST(Placement, TheFirstWindowIsCutToTheWorkAreaAndCentred)
{
    const QSize design(1626, 1045);
    const QSize frame(2, 25);
    // Design plus frame, 1626+2 by 1045+25, is 1628x1070, which fits 1920x1080 whole; on 1366x768
    // it is cut to the area.
    EXPECT_EQ(FittedOuterSize(design, frame, {1920, 1080}), QSize(1628, 1070));
    EXPECT_EQ(FittedOuterSize(design, frame, {1366, 768}), QSize(1366, 768));
    // Centring leaves (1920-1628)/2=146 and (1080-1070)/2=5. A window exactly as large as the area
    // sits at the area's own origin, y 30.
    EXPECT_EQ(CentredOn(QRect(0, 0, 1920, 1080), {1628, 1070}), QPoint(146, 5));
    EXPECT_EQ(CentredOn(QRect(0, 30, 1366, 738), {1366, 738}), QPoint(0, 30));
}

} // namespace
} // namespace lensorva
