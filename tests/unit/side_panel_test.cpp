// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/side_panel.h"

#include <gtest/gtest.h>

#include <vector>

namespace lensorva {
namespace {

// The arguments are pointer x, pointer y, panel width and window height. The pointer is near while
// x runs from 0 to ten past the panel width and y lies in the window. With the panel closed, x =
// 10 is near and 11 is not. With it 600 wide, 610 is near and 611 is not.
TEST(SidePanel, NearnessFollowsThePanelEdge)
{
    EXPECT_TRUE(IsNearSidePanel(10, 100, 0, 900));
    EXPECT_FALSE(IsNearSidePanel(11, 100, 0, 900));
    EXPECT_TRUE(IsNearSidePanel(610, 100, 600, 900));
    EXPECT_FALSE(IsNearSidePanel(611, 100, 600, 900));
    // A y of -1 or 901 lies outside a window 900 high, so it is far at any x.
    EXPECT_FALSE(IsNearSidePanel(5, -1, 600, 900));
    EXPECT_FALSE(IsNearSidePanel(5, 901, 600, 900));
    EXPECT_FALSE(IsNearSidePanel(-1, 100, 600, 900));
}

// NextSidePanelWidth moves toward the target by at most 100 per call and never overshoots it. For
// example, 590 to 600 lands on 600, while 590 to 0 gives 490. Opening from 0 takes six calls.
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
    // A width already at its target stays put.
    EXPECT_EQ(NextSidePanelWidth(300, 300), 300);
}

// One step of a script: an animation tick with the pointer at `global` on the screen
// (`client` in the window) and the panel `width` wide, or the key.
struct Step {
    // Screen position, compared across ticks to tell whether the pointer itself moved.
    QPoint global;
    // Window position. It can change while global stays still, when the window moves under the
    // pointer.
    QPoint client;
    // Current panel width passed to Target. A width of 0 means closed, and then the drag query
    // must not run.
    int width = 0;
    // What the drag query answers on this tick.
    bool dragging = false;
    // Target's result must equal this value for the step to pass.
    int expected = 0; // the target the tick must give
    // When set, the step calls Toggle instead of Target and the other fields are ignored.
    bool key = false;
};

// The fields are listed in declaration order because the braces fill the aggregate in that order.
// dragging comes last so most scripts can leave it out.
Step Tick(QPoint global, QPoint client, int width, int expected, bool dragging = false)
{
    return {global, client, width, dragging, expected, false};
}
// Builds a step that stands for the toggle key. Only its key field matters.
Step Key()
{
    return {{}, {}, 0, false, 0, true};
}

// One scripted sequence. Its name becomes the parameterised test's name, so each must be unique
// and an identifier.
struct IntentCase {
    const char* name;
    std::vector<Step> steps;
};

class SidePanelIntentTest : public testing::TestWithParam<IntentCase> { };

// A single SidePanelIntent runs the whole script, so state from earlier steps, such as the last
// pointer position or a toggle, carries into later ones. The window height is always 900.
TEST_P(SidePanelIntentTest, TargetsFollowThePointerOnlyOnceItMoved)
{
    SidePanelIntent intent;
    const auto& steps = GetParam().steps;
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        if (step.key) {
            intent.Toggle();
            continue;
        }
        bool asked = false;
        // The query only records that it was asked. This lets the test check that a closed panel
        // never triggers the widget walk.
        const auto dragging = [&] {
            asked = true;
            return step.dragging;
        };
        // The step index in the message points to the failing step of the script.
        EXPECT_EQ(intent.Target(step.global, step.client, step.width, 900, dragging), step.expected) << "step " << i;
        // Finding out about a drag walks the panel's widgets: never for a closed panel.
        if (step.width == 0) {
            EXPECT_FALSE(asked) << "step " << i;
        }
    }
}

// Shorthand for the open target in the scripts below.
constexpr int kOpen = SidePanelOpenWidth;

// Each script feeds ticks in order. In the first one, the pointer rests at x = 5 and the panel
// closes from 590, giving target 0. Target opens only after global moves from 5 to 6. In the
// window-moving script, client reaches x = 5 while global stays at 100, so the panel stays shut.
INSTANTIATE_TEST_SUITE_P(
    Scripts, SidePanelIntentTest,
    testing::Values(
        IntentCase{"RestingAtTheEdgeAtStartOpensNothingUntilItMoves",
                   {Tick({5, 300}, {5, 300}, 590, 0), Tick({5, 300}, {5, 300}, 490, 0), Tick({5, 300}, {5, 300}, 0, 0),
                    Tick({6, 300}, {6, 300}, 0, kOpen), Tick({6, 300}, {6, 300}, 100, kOpen)}},
        IntentCase{"RestingOverTheStartingPanelLetsItClose",
                   {Tick({300, 300}, {300, 300}, 590, 0), Tick({300, 300}, {300, 300}, 490, 0)}},
        IntentCase{
            "TheWindowMovingUnderAStillPointerIsNoMove",
            {Tick({100, 300}, {-20, 300}, 0, 0), Tick({100, 300}, {5, 300}, 0, 0), Tick({100, 300}, {5, 300}, 0, 0)}},
        IntentCase{"APointerComingFromTheViewOpensAndLeavingCloses",
                   {Tick({900, 300}, {900, 300}, 0, 0), Tick({11, 300}, {11, 300}, 0, 0),
                    Tick({10, 300}, {10, 300}, 0, kOpen), Tick({610, 300}, {610, 300}, 600, kOpen),
                    Tick({611, 300}, {611, 300}, 600, 0)}},
        IntentCase{"ADragInTheOpenPanelKeepsItOpenUntilReleased",
                   {Tick({900, 300}, {900, 300}, 0, 0), Tick({5, 300}, {5, 300}, 0, kOpen),
                    Tick({1200, 300}, {1200, 300}, 600, kOpen, true), Tick({1200, -50}, {1200, -50}, 600, kOpen, true),
                    Tick({1200, 300}, {1200, 300}, 600, 0)}},
        IntentCase{"ADragDoesNotOpenAClosedPanel",
                   {Tick({900, 300}, {900, 300}, 0, 0), Tick({901, 300}, {901, 300}, 0, 0, true)}},
        IntentCase{"TheKeyOpensUntilThePointerTakesOver",
                   {Tick({900, 300}, {900, 300}, 0, 0), Key(), Tick({900, 300}, {900, 300}, 0, kOpen),
                    Tick({900, 300}, {900, 300}, 600, kOpen), Tick({300, 300}, {300, 300}, 600, kOpen),
                    Tick({700, 300}, {700, 300}, 600, 0)}},
        IntentCase{"TheKeyClosesThePanelUnderAStillPointer",
                   {Tick({900, 300}, {900, 300}, 0, 0), Tick({300, 300}, {300, 300}, 600, kOpen), Key(),
                    Tick({300, 300}, {300, 300}, 600, 0), Tick({300, 300}, {300, 300}, 500, 0),
                    Tick({5, 300}, {5, 300}, 0, kOpen)}},
        IntentCase{"TheKeyClosesAPanelTheKeyOpened",
                   {Tick({900, 300}, {900, 300}, 0, 0), Key(), Tick({900, 300}, {900, 300}, 0, kOpen), Key(),
                    Tick({900, 300}, {900, 300}, 100, 0)}},
        IntentCase{"TheKeyBeforeAnyTickOpens", {Key(), Tick({5, 300}, {5, 300}, 590, kOpen)}}),
    [](const testing::TestParamInfo<IntentCase>& tested) { return std::string(tested.param.name); });

} // namespace
} // namespace lensorva
