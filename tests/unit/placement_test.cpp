#include "app/placement.h"

#include <gtest/gtest.h>

namespace lensorva {
namespace {

TEST(Placement, ClampsToTheWorkArea)
{
    struct Case {
        WindowEdges stored;
        int width, height;
        WindowEdges expected;
        const char* what;
    };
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

} // namespace
} // namespace lensorva
