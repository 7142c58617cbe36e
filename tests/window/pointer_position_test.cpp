// SPDX-License-Identifier: GPL-3.0-or-later
// The pointer position the side panel polls: from the windows' mouse events while
// they speak, from the window system otherwise.
#include "app/pointer_position.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lensorva::test {
namespace {

// One scripted action: the first four kinds send an event whose global position is point, and Pos
// polls the pointer at now and checks both the answer and the running count of window-system
// queries.
struct Step {
    enum Kind { Move, Enter, Leave, WidgetMove, Pos } kind;
    QPoint point;    // the event's global position, or the expected position
    qint64 now = 0;  // Pos: the clock
    int queries = 0; // Pos: the window system's answers asked for so far
};

struct Case {
    std::string name;
    std::vector<Step> steps;
};

class PointerPositionTest : public ::testing::TestWithParam<Case> { };

TEST_P(PointerPositionTest, AsksTheWindowSystemOnlyWhenNoEventSaysWhereThePointerIs)
{
    // A move sent to the window changes what Pos answers, while the same move sent to the widget
    // does not, as the WidgetCopiesOfEventsAreNotCounted case checks.
    QWindow window;
    QWidget widget;
    // Counts the calls to the window-system callback; each Pos step compares it against a
    // cumulative total, not a per-step count.
    int queries = 0;
    // Equals kSystem, so any expectation of kSystem means the answer came from this callback.
    const QPoint system(500, 400);
    // The lambda takes the place of asking the window system, which lets the test both count the
    // queries and fix the answer.
    TPointerPosition pointer(nullptr, [&] {
        ++queries;
        return system;
    });
    // Only the global position matters to the expectations, so every event shares this local
    // point.
    const QPointF local(1, 1);
    for (size_t i = 0; i < GetParam().steps.size(); ++i) {
        const Step& step = GetParam().steps[i];
        // Labels any failure with the step index, because a case's steps share a single loop.
        SCOPED_TRACE("step " + std::to_string(i));
        switch (step.kind) {
        case Step::Move:
        case Step::WidgetMove: {
            // Move and WidgetMove build the same event; they differ only in which object receives
            // it.
            QMouseEvent move(QEvent::MouseMove, local, QPointF(step.point), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            if (step.kind == Step::Move)
                QCoreApplication::sendEvent(&window, &move);
            else
                QCoreApplication::sendEvent(&widget, &move);
            break;
        }
        case Step::Enter: {
            // The enter event's global position is expected back as the position, just as a move's
            // is.
            QEnterEvent enter(local, local, QPointF(step.point));
            QCoreApplication::sendEvent(&window, &enter);
            break;
        }
        case Step::Leave: {
            // A leave event carries no position, so the Step's point stays empty for it.
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(&window, &leave);
            break;
        }
        case Step::Pos:
            // now is passed in rather than read from a clock, which lets the cases step over the
            // refresh interval exactly.
            EXPECT_EQ(pointer.Pos(step.now), step.point);
            EXPECT_EQ(queries, step.queries);
            break;
        }
    }
}

// The cases are written in terms of this constant, so they hold for any refresh interval.
constexpr qint64 kRefresh = TPointerPosition::RefreshMs;
// The answer the callback gives, repeated here because the case list lies outside the test body.
const QPoint kSystem(500, 400);

// Traced cases: with no events, a poll at 1000 asks (1), 1000+kRefresh-1 reuses that answer, and
// 1000+kRefresh asks again (2). A move between polls keeps the answer event-based even two
// intervals later. With no event after 1000, the event position holds until 1000+kRefresh, then
// one query follows. A Leave makes the next poll ask at once (1008), and 1016 reuses it. A poll at
// 10 after one at 5000 asks again.
INSTANTIATE_TEST_SUITE_P(Cases, PointerPositionTest,
                         ::testing::Values(Case{"NeverSeenAsksOnceThenAgainAfterAQuietSpell",
                                                {{Step::Pos, kSystem, 1000, 1},
                                                 {Step::Pos, kSystem, 1000 + kRefresh - 1, 1},
                                                 {Step::Pos, kSystem, 1000 + kRefresh, 2}}},
                                           Case{"MovesOverAWindowNeedNoQuestion",
                                                {{Step::Move, {10, 20}},
                                                 {Step::Pos, {10, 20}, 1000, 0},
                                                 {Step::Move, {11, 22}},
                                                 {Step::Pos, {11, 22}, 1008, 0},
                                                 {Step::Enter, {30, 40}},
                                                 {Step::Pos, {30, 40}, 1016, 0}}},
                                           Case{"MovesKeepComingSoNoQuestion",
                                                {{Step::Move, {10, 20}},
                                                 {Step::Pos, {10, 20}, 1000, 0},
                                                 {Step::Move, {12, 20}},
                                                 {Step::Pos, {12, 20}, 1000 + kRefresh, 0},
                                                 {Step::Move, {14, 20}},
                                                 {Step::Pos, {14, 20}, 1000 + 2 * kRefresh, 0}}},
                                           Case{"AStillPointerIsCheckedAfterAQuietSpell",
                                                {{Step::Move, {10, 20}},
                                                 {Step::Pos, {10, 20}, 1000, 0},
                                                 {Step::Pos, {10, 20}, 1000 + kRefresh - 1, 0},
                                                 {Step::Pos, kSystem, 1000 + kRefresh, 1}}},
                                           Case{"LeavingAWindowAsksAtOnce",
                                                {{Step::Move, {10, 20}},
                                                 {Step::Pos, {10, 20}, 1000, 0},
                                                 {Step::Leave, {}},
                                                 {Step::Pos, kSystem, 1008, 1},
                                                 {Step::Pos, kSystem, 1016, 1}}},
                                           Case{"WidgetCopiesOfEventsAreNotCounted",
                                                {{Step::WidgetMove, {10, 20}}, {Step::Pos, kSystem, 1000, 1}}},
                                           Case{"ClockGoingBackChecks",
                                                {{Step::Pos, kSystem, 5000, 1}, {Step::Pos, kSystem, 10, 2}}}),
                         [](const ::testing::TestParamInfo<Case>& tested) { return tested.param.name; });

} // namespace
} // namespace lensorva::test
