// SPDX-License-Identifier: GPL-3.0-or-later
#include "processing/frame_timing.h"
#include "view/drag_gesture.h"
#include "view/pixel_readout.h"
#include "view/zoom.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace lensorva {
namespace {

// The expected values fit a factor of 1.1 per notch: 1.1^24 is about 9.8497 and 1.1^-24 about
// 0.1015, and each result is clamped into [0.1, 10].
TEST(Zoom, WheelStepsStopAtTheBounds)
{
    double zoom = 1.0;
    for (int i = 0; i < 24; ++i)
        zoom = ZoomAfterNotches(zoom, -1, false);
    EXPECT_NEAR(zoom, 0.1015, 1e-4);
    EXPECT_EQ(ZoomAfterNotches(zoom, -1, false), 0.1) << "the 25th step (about 0.0923) is held at the bound";

    zoom = 1.0;
    for (int i = 0; i < 24; ++i)
        zoom = ZoomAfterNotches(zoom, 1, false);
    EXPECT_NEAR(zoom, 9.8497, 1e-4);
    EXPECT_EQ(ZoomAfterNotches(zoom, 1, false), 10.0) << "the 25th step (about 10.8347) is held at the bound";

    // 1.1^-30 is about 0.0573, below the bound, so the result is 0.1; from 0.1, two notches up
    // give 0.1 × 1.21 = 0.121.
    EXPECT_EQ(ZoomAfterNotches(1.0, -30, false), 0.1) << "several notches at once, each held";
    EXPECT_NEAR(ZoomAfterNotches(0.1, 2, false), 0.121, 1e-12) << "back from the bound";
    EXPECT_EQ(ZoomAfterNotches(2.5, 0, false), 2.5) << "no notch, no step";
    // INT_MAX / 120 is the largest notch count an int wheel delta can carry; even that many steps
    // must stop at 10 rather than overflow.
    EXPECT_EQ(ZoomAfterNotches(0.1, INT_MAX / 120, false), 10.0);
}

// With the button held, any nonzero delta jumps straight to 1.0, whether the start is above or
// below it; only a zero delta leaves the zoom as it is.
TEST(Zoom, AButtonHeldReturnsToOneToOneInEitherDirection)
{
    for (const double start : {0.1, 0.5, 1.0, 3.7, 10.0})
        for (const int notches : {1, -1, 3, -3}) {
            EXPECT_EQ(ZoomAfterNotches(start, notches, true), 1.0) << start << " " << notches;
        }
    EXPECT_EQ(ZoomAfterNotches(3.7, 0, true), 3.7) << "a zero delta does nothing, button or not";
}

// The cases show these steps on the ladder: 0.1, 0.125, 1/6, 0.25, 1/3, 0.5, 2/3, 1, 1.5, 2, 4, 6,
// 8 and 10. A zoom between two steps moves to the neighbour in the given direction (0.47 goes up
// to 0.5 or down to 1/3), and a zoom on a step moves on to the next one.
TEST(Zoom, KeysStepTheLadderAndReachHalvesAndQuartersExactly)
{
    const struct {
        double from;
        int direction;
        double to;
    } cases[] = {
        {1.0, 1, 1.5},
        {1.5, 1, 2.0},
        {4.0, 1, 6.0},
        {8.0, 1, 10.0},
        {10.0, 1, 10.0},
        {1.0, -1, 2.0 / 3},
        {2.0 / 3, -1, 0.5},
        {0.5, -1, 1.0 / 3},
        {1.0 / 3, -1, 0.25},
        {0.25, -1, 1.0 / 6},
        {0.125, -1, 0.1},
        {0.1, -1, 0.1},
        {0.1, 1, 0.125},
        {0.47, 1, 0.5},
        {0.47, -1, 1.0 / 3},
        {1.1, -1, 1.0},
        {1.1, 1, 1.5},
        {9.9, 1, 10.0},
        {0.5 + 1e-12, -1, 1.0 / 3}, // on a step up to rounding: the next one, not the same
        {3.0, 0, 3.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZoomKeyStep(c.from, c.direction), c.to) << c.from << " " << c.direction;
    // Down from 1:1 twice and four times lands on exactly 1/2 and 1/4... by way of 2/3 and 1/3.
    double zoom = 1.0;
    for (int i = 0; i < 2; ++i)
        zoom = ZoomKeyStep(zoom, -1);
    // Exact equality is checked, so any drift from repeated steps would fail; 1 → 2/3 → 0.5 must
    // land on 0.5 itself.
    EXPECT_EQ(zoom, 0.5);
    for (int i = 0; i < 2; ++i)
        zoom = ZoomKeyStep(zoom, -1);
    EXPECT_EQ(zoom, 0.25);
}

// The expected zooms are the smaller of view/frame per axis, clamped into [0.1, 10]: for 1920x1080
// in 1074x650, 1074/1920 ≈ 0.559 beats 650/1080 ≈ 0.602. An empty frame or view gives 0.
TEST(Zoom, FitKeepsTheAspectAndTheWholeFrameInTheView)
{
    const struct {
        QSize frame, view;
        double zoom;
    } cases[] = {
        {{1920, 1080}, {960, 1080}, 0.5}, // width decides
        {{1920, 1080}, {1920, 540}, 0.5}, // height decides
        {{640, 480}, {1280, 960}, 2.0},   // a small frame grows
        {{1920, 1080}, {1074, 650}, 1074.0 / 1920},
        {{100, 100}, {5000, 5000}, 10.0}, // held at the bounds
        {{20000, 100}, {100, 100}, 0.1},
        {{0, 0}, {100, 100}, 0.0}, // nothing to fit
        {{100, 100}, {0, 50}, 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(FitZoom(c.frame, c.view), c.zoom) << c.frame.width() << "x" << c.frame.height();
        // Only unclamped zooms are checked for filling the view, because at a bound the zoomed
        // frame need not meet either edge of the view.
        if (c.zoom > 0.1 && c.zoom < 10.0) {
            const QSize fitted = ZoomedSize(c.frame.width(), c.frame.height(), c.zoom);
            EXPECT_LE(fitted.width(), c.view.width());
            EXPECT_LE(fitted.height(), c.view.height());
            EXPECT_TRUE(fitted.width() == c.view.width() || fitted.height() == c.view.height())
                << "fills the view in one direction";
        }
    }
    // The percent is rounded to the nearest whole number: 2/3 is 66.67%, which gives 67.
    const std::pair<double, int> percents[] = {{1.0, 100}, {2.0 / 3, 67}, {0.47, 47}, {0.1, 10}, {1.5, 150}};
    for (const auto& [zoom, percent] : percents)
        EXPECT_EQ(ZoomPercent(zoom), percent) << zoom;
}

// The cases show the frame pixel scaled by picture/frame and rounded down: 403 × 540 / 1080 =
// 201.5 gives 201, and 1919 × 240 / 1920 = 239.875 gives 239. An empty picture returns the pixel
// unchanged.
TEST(PixelReadout, NamesTheFramePixelAndTheColourOfThePictureThatShowsIt)
{
    EXPECT_EQ(PixelReadoutText({812, 403}, qRgb(201, 188, 170)), QStringLiteral("[812,403] R 201 G 188 B 170"));
    const struct {
        QPoint pixel;
        QSize frame, picture;
        QPoint at;
    } cases[] = {
        {{812, 403}, {1920, 1080}, {1920, 1080}, {812, 403}}, // decoded whole
        {{812, 403}, {1920, 1080}, {960, 540}, {406, 201}},   // decoded at 1/2
        {{1919, 1079}, {1920, 1080}, {240, 135}, {239, 134}}, // at 1/8, the last pixel
        {{5, 5}, {1920, 1080}, {QSize()}, {5, 5}},            // no picture: as it is
    };
    for (const auto& c : cases)
        EXPECT_EQ(PicturePixelOf(c.pixel, c.frame, c.picture), c.at) << c.picture.width();
}

// Both the right edge (x == width) and the bottom edge (y == height) count as inside; one step
// past them or below zero is outside.
TEST(Zoom, ClientAreaIncludesTheRightAndBottomEdges)
{
    const QSize size(100, 50);
    const std::pair<QPoint, bool> cases[] = {
        {{0, 0}, true},    {{100, 50}, true}, {{100, 0}, true},   {{0, 50}, true},   {{50, 25}, true},
        {{-1, 10}, false}, {{10, -1}, false}, {{101, 10}, false}, {{10, 51}, false},
    };
    for (const auto& [point, inside] : cases)
        EXPECT_EQ(InClientArea(point, size), inside) << point.x() << "," << point.y();
}

// The expected scroll is extent × fraction, rounded half to even, minus the mouse position: 2112 ×
// 0.5 = 1056, and 1056 − 300 = 756. Results beyond int are clamped to INT_MAX or INT_MIN.
TEST(Zoom, ScrollPositionBringsThePointBackUnderTheMouse)
{
    struct Case {
        int extent;
        double fraction;
        int mouse;
        int expected;
    };
    const Case cases[] = {
        {2112, 0.5, 300, 756},    // 1056 - 300
        {1001, 0.5, 0, 500},      // 500.5: half to even
        {1003, 0.5, 0, 502},      // 501.5: half to even
        {192, 0.1, 700, -681},    // a small picture: negative, the scroll bar clamps it
        {19200, 1e9, 0, INT_MAX}, // held within an int
        {19200, -1e9, 0, INT_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScrollAfterZoom(c.extent, c.fraction, c.mouse), c.expected) << c.extent << " " << c.fraction;
    EXPECT_EQ(PositionFraction(150, 300), 0.5);
    EXPECT_EQ(PositionFraction(10, 0), 0.0) << "a view without size gives no fraction, not infinity";
}

// Deltas add up until they make 120 per notch, and a remainder is kept: 130 gives 1 with 10 left,
// then 10 + 110 gives another. A delta of the other sign throws away what was gathered, and zero
// deltas change nothing.
TEST(Zoom, WheelDeltasBecomeWholeNotches)
{
    struct Case {
        const char* what;
        std::vector<int> deltas;
        std::vector<int> notches;
    };
    const Case cases[] = {
        {"mouse notches", {120, 120, -120}, {1, 1, -1}},
        {"a fast wheel", {240, -360}, {2, -3}},
        {"touchpad: eight small deltas make one notch",
         {15, 15, 15, 15, 15, 15, 15, 15, 15},
         {0, 0, 0, 0, 0, 0, 0, 1, 0}},
        {"begin and end phases carry nothing", {0, 60, 0, 60, 0}, {0, 0, 0, 1, 0}},
        {"turning back drops the other direction", {100, -30, -90}, {0, 0, -1}},
        {"a remainder carries over", {130, 110}, {1, 1}},
    };
    for (const Case& c : cases) {
        TWheelNotches accumulator;
        std::vector<int> got;
        for (const int delta : c.deltas)
            got.push_back(accumulator.Add(delta));
        EXPECT_EQ(got, c.notches) << c.what;
    }
    // Without Reset, 100 + 30 would cross 120 and give a notch, so the 0 here proves that Reset
    // cleared the sum.
    TWheelNotches accumulator;
    accumulator.Add(100);
    accumulator.Reset();
    EXPECT_EQ(accumulator.Add(30), 0) << "reset drops what was gathered";
}

// a × b is taken in 64 bits, divided by c, and rounded with halves away from zero: 5 × 1920 /
// 19200 = 0.5 gives 1, and −15 × 1920 / 19200 = −1.5 gives −2. A zero divisor or a result out of
// range gives −1.
TEST(PixelReadout, MulDivRoundsLikeWindows)
{
    struct Case {
        int a, b, c, expected;
    };
    const Case cases[] = {
        {5, 1920, 19200, 1},
        {4, 1920, 19200, 0},
        {14, 1920, 19200, 1},
        {15, 1920, 19200, 2},
        {-4, 1920, 19200, 0},
        {-5, 1920, 19200, -1},
        {-15, 1920, 19200, -2}, // halves away from zero
        {5, -1920, 19200, -1},
        {5, 1920, -19200, -1},
        {-5, 1920, -19200, 1},
        {1, 1, 3, 0},
        {2, 1, 3, 1},
        {7, 0, 5, 0},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, // the 64-bit product does not overflow
        {INT_MAX, 2, 1, -1},
        {INT_MIN, 1, 1, -1},
        {1, 1, 0, -1}, // out of range, no divisor
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
}

// The cases fit MulDiv(x, 1920, 19200): 4 gives 0.4 → 0, 5 gives 0.5 → 1, and 19195 gives 1919.5 →
// 1920. That equals the width, so the result is false even though it still lands on the control,
// and the outputs are written all the same.
TEST(PixelReadout, AtZoomTenTheLastMagnifiedPixelStopsShortOfItsEdges)
{
    const QSize control(19200, 10800), picture(1920, 1080);
    struct Case {
        int x, y;
        bool inside;
        int pixelX, pixelY;
    };
    const Case cases[] = {
        {0, 0, true, 0, 0},
        {4, 4, true, 0, 0},
        {5, 5, true, 1, 1}, // changes in the middle of a magnified pixel
        {19194, 10794, true, 1919, 1079},
        {19195, 10000, false, 1920, 1000}, // rounds to the picture's width: fails, outputs still written
        {10000, 10795, false, 1000, 1080},
        {19199, 10799, false, 1920, 1080},
        {-5, 0, false, -1, 0},
    };
    for (const Case& c : cases) {
        // The outputs start at 12345, so the checks show they are overwritten on a false result
        // too.
        int px = 12345, py = 12345;
        EXPECT_EQ(PointToPixel(control, picture, c.x, c.y, px, py), c.inside) << c.x << "," << c.y;
        EXPECT_EQ(px, c.pixelX) << c.x;
        EXPECT_EQ(py, c.pixelY) << c.y;
    }
}

// A zero control side or an empty picture returns false before anything is written, and a null
// image is refused by ImagePointToPixel.
TEST(PixelReadout, NothingToMapWithoutAPictureOrAControlSize)
{
    for (const auto& [control, picture] :
         {std::pair{QSize(0, 100), QSize(10, 10)}, std::pair{QSize(100, 0), QSize(10, 10)},
          std::pair{QSize(100, 100), QSize()}}) {
        int px = 7, py = 7;
        EXPECT_FALSE(PointToPixel(control, picture, 5, 5, px, py));
        EXPECT_EQ(px, 7) << "nothing written";
    }
    int px = 0, py = 0;
    EXPECT_FALSE(ImagePointToPixel(nullptr, 1, 1, px, py));
}

// The numbers fit a Manhattan distance from the press: (105, 104) is 5 + 4 = 9, below the
// threshold of 10, while (106, 104) is 6 + 4 = 10 and starts the drag. The second argument says
// whether the point is inside. Leave is reported once when the point goes out, nothing while it
// stays out, and Enter again when it comes back.
TEST(DragGesture, StartsPastTheThresholdAndReportsEnterMoveLeave)
{
    using State = std::optional<TDragState>;
    TDragGesture drag(10);
    EXPECT_EQ(drag.Move({50, 50}, true), State{}) << "no press, no drag";
    drag.Press({100, 100});
    EXPECT_EQ(drag.Move({105, 104}, true), State{}) << "under the threshold";
    EXPECT_FALSE(drag.Dragging());
    EXPECT_EQ(drag.Move({106, 104}, true), TDragState::Enter) << "the drag starts where the mouse is now";
    EXPECT_TRUE(drag.Dragging());
    EXPECT_EQ(drag.Move({100, 100}, true), TDragState::Move) << "back near the press it goes on";
    EXPECT_EQ(drag.Move({-3, 100}, false), TDragState::Leave);
    EXPECT_EQ(drag.Move({-9, 100}, false), State{}) << "outside nothing is reported";
    EXPECT_EQ(drag.Move({2, 100}, true), TDragState::Enter) << "coming back is a new entry";
    // Release returns whether a drag took place, and it ends the gesture, so later moves report
    // nothing until the next press.
    EXPECT_TRUE(drag.Release());
    EXPECT_EQ(drag.Move({40, 40}, true), State{});

    drag.Press({0, 0});
    EXPECT_FALSE(drag.Release()) << "a click is no drag";
    drag.Press({0, 0});
    // The drag has passed the threshold but started outside, so nothing is reported until the
    // first inside move, which is an Enter.
    EXPECT_EQ(drag.Move({30, 0}, false), State{}) << "a drag that starts outside enters later";
    EXPECT_EQ(drag.Move({5, 0}, true), TDragState::Enter);
}

} // namespace
} // namespace lensorva
