#include "app/side_panel.h"

#include <gtest/gtest.h>

namespace lensorva {
namespace {

TEST(SidePanel, NearnessFollowsThePanelEdge)
{
    EXPECT_TRUE(IsNearSidePanel(10, 100, 0, 900));
    EXPECT_FALSE(IsNearSidePanel(11, 100, 0, 900));
    EXPECT_TRUE(IsNearSidePanel(610, 100, 600, 900));
    EXPECT_FALSE(IsNearSidePanel(611, 100, 600, 900));
    EXPECT_FALSE(IsNearSidePanel(5, -1, 600, 900));
    EXPECT_FALSE(IsNearSidePanel(5, 901, 600, 900));
    EXPECT_FALSE(IsNearSidePanel(-1, 100, 600, 900));
}

TEST(SidePanel, OpensAndClosesInSixSteps)
{
    int width = 0;
    int steps = 0;
    while (width != SidePanelOpenWidth) {
        width = NextSidePanelWidth(width, SidePanelOpenWidth);
        ++steps;
    }
    EXPECT_EQ(steps, 6);
    EXPECT_EQ(NextSidePanelWidth(590, 600), 600);
    EXPECT_EQ(NextSidePanelWidth(590, 0), 490);
    EXPECT_EQ(NextSidePanelWidth(50, 0), 0);
    EXPECT_EQ(NextSidePanelWidth(300, 300), 300);
}

} // namespace
} // namespace lensorva
