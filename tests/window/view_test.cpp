// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/status_bar.h"
#include "support/window_parts.h"
#include "support/window_widgets.h"
#include "view/drag_gesture.h"
#include "view/view_controller.h"
#include "view/view_image.h"
#include "window/capture_fixture.h"

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWindow>

namespace lensorva::test {
namespace {

// Frame 0 of the test pattern, so pixel (x, y) is R 0, G y mod 256, B x mod 256.
cv::Mat Frame400x300()
{
    cv::Mat frame;
    simulated::FillTestPattern(frame, {400, 300}, 0);
    return frame;
}

// A shown window (scroll bars need real geometry) whose view shows one frame.
class ViewTest : public CaptureWindowTest {
protected:
    void SetUp() override
    {
        CreateCaptureWindow();
        form->show();
        // The QWindow exists only once the form is shown; Wheel sends its events to it.
        ASSERT_TRUE(form->windowHandle());
        box = Widget<QScrollArea>(*form, "ScrollBox1");
    }

    // Shows a 400 x 300 frame at `zoom`, scrolled to (`left`, `top`).
    void ShowFrame(double zoom = 1.0, int left = 0, int top = 0)
    {
        // The factor is set before the frame, so Tick lays the image out at the zoomed size at
        // once.
        View().SetZoomFactor(zoom);
        InstallScriptedStream().script.push_back(Frame400x300());
        Tick();
        ASSERT_EQ(Widget<TViewImage>(*form, "image1")->size(), ZoomedSize(400, 300, zoom));
        // The scroll position is set after the layout, since the scroll bar ranges come from the
        // image size; the assert catches a value clamped by a range that is too small.
        box->horizontalScrollBar()->setValue(left);
        box->verticalScrollBar()->setValue(top);
        ASSERT_EQ(Scroll(), QPoint(left, top));
    }

    // A wheel event as the window system delivers it: to the window, which hands it on.
    void Wheel(QPoint global, int delta, Qt::MouseButtons buttons = Qt::NoButton,
               Qt::ScrollPhase phase = Qt::NoScrollPhase)
    {
        QWindow* window = form->windowHandle();
        // A pixel delta of zero and an angle delta of (0, delta): 120 is one wheel notch.
        QWheelEvent event(window->mapFromGlobal(QPointF(global)), QPointF(global), QPoint(), QPoint(0, delta), buttons,
                          Qt::NoModifier, phase, false);
        // Sent to the QWindow rather than to a widget, so Qt's own routing decides which widget
        // under the pointer receives it.
        QCoreApplication::sendEvent(window, &event);
    }
    QPoint InView(QPoint point) const { return box->viewport()->mapToGlobal(point); }

    // A mouse event of the view at `position` (its client coordinates).
    void Mouse(QEvent::Type type, QPoint position, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, QPointF(position), QPointF(Widget<TViewImage>(*form, "image1")->mapToGlobal(position)),
                          button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(Widget<TViewImage>(*form, "image1"), &event);
    }
    void MoveTo(QPoint position, Qt::MouseButtons buttons = Qt::NoButton)
    {
        Mouse(QEvent::MouseMove, position, Qt::NoButton, buttons);
    }

    ViewController& View() const { return Part<ViewController>(*form); }
    QPoint Scroll() const { return {box->horizontalScrollBar()->value(), box->verticalScrollBar()->value()}; }
    QString Panel(int index) const { return Widget<TStatusBar>(*form, "StatusBar1")->PanelText(index); }

    QScrollArea* box = nullptr;
};

TEST_F(ViewTest, WheelZoomsAroundTheMouse)
{
    ShowFrame(5.0, 300, 200); // 2000 x 1500
    const QPoint mouse(400, 300);
    Wheel(InView(mouse), 120);
    // One notch multiplies the factor by 1.1: 5.0 becomes 5.5 and 2000 x 1500 becomes 2200 x 1650.
    // The point under the mouse, scroll (300, 200) plus mouse (400, 300) = (700, 500), moves to
    // (770, 550), so keeping it under the mouse needs scroll (370, 250).
    EXPECT_DOUBLE_EQ(View().ZoomFactor(), 5.5);
    EXPECT_EQ(Widget<TViewImage>(*form, "image1")->size(), QSize(2200, 1650))
        << "resized at once, not at the next frame";
    // The point under the mouse was at 700 / 2000 and 500 / 1500 of the picture.
    EXPECT_EQ(Scroll(), QPoint(370, 250));
    // On a wheel event, panel 0 holds the pointer's global screen position, not a frame pixel.
    EXPECT_EQ(Panel(0), QStringLiteral("[%1,%2]").arg(InView(mouse).x()).arg(InView(mouse).y()))
        << "the screen position";

    // Dividing by 1.1 brings back 5.0, and the same anchor arithmetic restores (300, 200) exactly.
    Wheel(InView(mouse), -120);
    EXPECT_DOUBLE_EQ(View().ZoomFactor(), 5.0);
    EXPECT_EQ(Widget<TViewImage>(*form, "image1")->size(), QSize(2000, 1500));
    EXPECT_EQ(Scroll(), QPoint(300, 200)) << "back where it started";

    // The right and bottom edges of the viewport still belong to it.
    const QPoint corner(box->viewport()->width(), box->viewport()->height());
    // The point (width, height) lies just past the last pixel in Qt's coordinates, yet it still
    // counts as inside the viewport.
    Wheel(InView(corner), 120);
    EXPECT_DOUBLE_EQ(View().ZoomFactor(), 5.5);
}

TEST_F(ViewTest, ScrollBarsHoldTheZoomedPositionsInRange)
{
    ShowFrame(1.0);
    // 400 / 1.1 x 300 / 1.1 fits inside the view, so both scroll bars stay at 0.
    Wheel(InView({10, 10}), -120);
    EXPECT_EQ(Widget<TViewImage>(*form, "image1")->size(), ZoomedSize(400, 300, 1.0 / 1.1));
    EXPECT_EQ(Scroll(), QPoint(0, 0)) << "a picture smaller than the view does not scroll";

    ShowFrame(9.9, 1000, 800); // 3960 x 2970
    // With the mouse at the viewport's origin, the anchored point is the scroll position itself,
    // so the new scroll is the old one scaled by 10 / 9.9 and rounded: 1010.1 gives 1010, and
    // 808.08 gives 808.
    Wheel(InView({0, 0}), 5 * 120);
    EXPECT_EQ(View().ZoomFactor(), 10.0) << "five notches, held at the bound";
    EXPECT_EQ(Widget<TViewImage>(*form, "image1")->size(), QSize(4000, 3000));
    EXPECT_EQ(Scroll(), QPoint(1010, 808)) << "1000 of 3960 and 800 of 2970, scaled to 4000 and 3000";
}

TEST_F(ViewTest, AButtonHeldReturnsToOneToOne)
{
    // A held button returns to 1:1 whatever the wheel direction and whichever button it is.
    for (const auto& [buttons, delta] :
         {std::pair{Qt::LeftButton, -120}, std::pair{Qt::RightButton, 120}, std::pair{Qt::LeftButton, 120}}) {
        ShowFrame(4.0, 100, 100);
        // Panel 2 is cleared first, so each pass proves the reset message was written again.
        Widget<TStatusBar>(*form, "StatusBar1")->SetPanelText(2, QString());
        Wheel(InView({50, 50}), delta, buttons);
        EXPECT_EQ(View().ZoomFactor(), 1.0) << delta;
        EXPECT_EQ(Panel(2), QStringLiteral("reset to 1:1"));
        EXPECT_EQ(Widget<TViewImage>(*form, "image1")->size(), QSize(400, 300));
    }
}

TEST_F(ViewTest, WheelOutsideTheViewOnlyShowsTheScreenPosition)
{
    ShowFrame(5.0, 50, 40);
    const QPoint overList = Widget<TFormatListBox>(*form, "lbDetail")->mapToGlobal(QPoint(20, 20));
    const QPoint overButton = Widget<QPushButton>(*form, "btnStart")->mapToGlobal(QPoint(5, 5));
    // The wheel over other widgets still reports the screen position, but the zoom, the image size
    // and the scroll all stay as they were.
    for (const QPoint global : {overList, overButton}) {
        Wheel(global, -120);
        EXPECT_EQ(Panel(0), QStringLiteral("[%1,%2]").arg(global.x()).arg(global.y()));
        EXPECT_EQ(View().ZoomFactor(), 5.0);
        EXPECT_EQ(Widget<TViewImage>(*form, "image1")->size(), QSize(2000, 1500));
        EXPECT_EQ(Scroll(), QPoint(50, 40));
    }
    // Just past the viewport's right edge (on the scroll bar) is outside.
    Wheel(InView({box->viewport()->width() + 1, 10}), 120);
    EXPECT_EQ(View().ZoomFactor(), 5.0);
}

TEST_F(ViewTest, WithoutAFrameOnlyTheFactorChanges)
{
    // With no frame shown yet, only the stored factor changes; the image keeps its size.
    const QSize before = Widget<TViewImage>(*form, "image1")->size();
    Wheel(InView({30, 30}), 120);
    EXPECT_DOUBLE_EQ(View().ZoomFactor(), 1.1);
    EXPECT_EQ(Widget<TViewImage>(*form, "image1")->size(), before);
    EXPECT_EQ(Scroll(), QPoint(0, 0));

    // The next frame applies it.
    InstallScriptedStream().script.push_back(Frame400x300());
    Tick();
    // The next frame uses the stored factor: 400 x 1.1 = 440 and 300 x 1.1 = 330.
    EXPECT_EQ(Widget<TViewImage>(*form, "image1")->size(), QSize(440, 330));
}

TEST_F(ViewTest, TouchpadDeltasZoomByWholeNotchesAndEmptyPhasesDoNothing)
{
    ShowFrame(1.0);
    Wheel(InView({30, 30}), 0, Qt::NoButton, Qt::ScrollBegin);
    EXPECT_EQ(View().ZoomFactor(), 1.0) << "a gesture's start moves nothing";
    // Seven updates of 15 add up to 105, short of the 120 of a notch; the eighth reaches 120 and
    // makes one zoom step.
    for (int i = 0; i < 7; ++i)
        Wheel(InView({30, 30}), 15, Qt::NoButton, Qt::ScrollUpdate);
    EXPECT_EQ(View().ZoomFactor(), 1.0) << "seven eighths of a notch";
    Wheel(InView({30, 30}), 15, Qt::NoButton, Qt::ScrollUpdate);
    EXPECT_DOUBLE_EQ(View().ZoomFactor(), 1.1);
    Wheel(InView({30, 30}), 0, Qt::NoButton, Qt::ScrollEnd);
    EXPECT_DOUBLE_EQ(View().ZoomFactor(), 1.1);
    // Unchanged scroll bars show the wheel events were taken by the view and did not reach the
    // scroll area.
    EXPECT_EQ(Scroll(), QPoint(0, 0)) << "the view took the events: the scroll area did not scroll";
}

TEST_F(ViewTest, ReadOutAtZoomTenStopsShortOfTheLastPixelsEdges)
{
    // At factor 10, each frame pixel covers 10 x 10 view pixels, and the frame pixel is the
    // position divided by 10, rounded: 4 gives 0 and 5 gives 1.
    ShowFrame(10.0); // 4000 x 3000
    // The test pattern's pixel (x, y) of the first frame is R 0, G y mod 256, B x mod 256.
    const struct {
        QPoint at;
        const char* shown;
    } cases[] = {
        {{4, 4}, "[0,0] R 0 G 0 B 0"},
        {{5, 14}, "[1,1] R 0 G 1 B 1"}, // the read-out changes in the middle of a magnified pixel
        {{3994, 2994}, "[399,299] R 0 G 43 B 143"},
        {{3995, 2000}, "[399,299] R 0 G 43 B 143"}, // rounds to the width: the panel keeps its text
        {{1000, 2995}, "[399,299] R 0 G 43 B 143"},
        {{3999, 2999}, "[399,299] R 0 G 43 B 143"},
        {{-20, 100}, ""}, // off the picture: no pixel is under the mouse
        {{2000, 1000}, "[200,100] R 0 G 100 B 200"},
    };
    // The cases run in order with no reset between them. The cases at 3995, 2995 and 3999 round to
    // the width or height, so they pass only because the case before left [399,299] (299 mod 256 =
    // 43, 399 mod 256 = 143).
    for (const auto& c : cases) {
        MoveTo(c.at);
        EXPECT_EQ(Panel(0), QLatin1String(c.shown)) << c.at.x() << "," << c.at.y();
    }
}

TEST_F(ViewTest, DraggingScrollsByTheMovementAndStopsAtTheEnds)
{
    ShowFrame(5.0, 500, 400);
    // Zoom 5 gives 2000 x 1500 scrolled to (500, 400); the press at (900, 700) is where the
    // movement is measured from.
    Mouse(QEvent::MouseButtonPress, {900, 700}, Qt::LeftButton, Qt::LeftButton);
    MoveTo({903, 702}, Qt::LeftButton);
    EXPECT_EQ(Scroll(), QPoint(500, 400)) << "below the start threshold";
    EXPECT_NE(Widget<TViewImage>(*form, "image1")->cursor().shape(), Qt::ClosedHandCursor);

    // A movement of (20, 10) passes the start threshold: the drag starts at this position, and
    // this move does not scroll yet.
    MoveTo({920, 710}, Qt::LeftButton);
    EXPECT_EQ(View().DragOrigin(), QPoint(920, 710)) << "the drag starts here";
    EXPECT_EQ(Scroll(), QPoint(500, 400));
    EXPECT_EQ(Widget<TViewImage>(*form, "image1")->cursor().shape(), Qt::ClosedHandCursor);

    // Each move adds origin minus position to the current scroll, and the origin stays at (920,
    // 710): (-10, 5) gives (490, 405), then (-5, 5) gives (485, 410), not the step from the
    // previous move.
    MoveTo({930, 705}, Qt::LeftButton);
    EXPECT_EQ(Scroll(), QPoint(490, 405)) << "the picture follows the mouse";
    MoveTo({925, 705}, Qt::LeftButton);
    EXPECT_EQ(Scroll(), QPoint(485, 410)) << "each move adds origin - position";

    // This adds (-980, -695), which would go below 0, so both bars are held at 0.
    MoveTo({1900, 1400}, Qt::LeftButton);
    EXPECT_EQ(Scroll(), QPoint(0, 0)) << "held at the start of the range";
    // Each move adds its own offset again, (910, 695) and then (909, 694), which together reach
    // past the maximum of both bars.
    MoveTo({10, 10}, Qt::LeftButton);
    MoveTo({11, 11}, Qt::LeftButton); // each move adds again: past the end whatever the view's size
    const QPoint ends(box->horizontalScrollBar()->maximum(), box->verticalScrollBar()->maximum());
    EXPECT_EQ(Scroll(), ends) << "held at the end of the range";
    box->horizontalScrollBar()->setValue(ends.x() - 50);
    // (-100, -100) is still reported as a move that leaves the view; it adds (1020, 810), which is
    // clamped at the maximum again.
    MoveTo({-100, -100}, Qt::LeftButton);
    EXPECT_EQ(Scroll(), ends) << "the report of leaving the view scrolls too";
    box->horizontalScrollBar()->setValue(200);
    // (-600, -600) is too far out to be reported, so the scroll set just before stays.
    MoveTo({-600, -600}, Qt::LeftButton);
    EXPECT_EQ(Scroll(), QPoint(200, ends.y())) << "outside the view nothing is reported";
    // A move back inside sets a new origin and does not scroll.
    MoveTo({50, 50}, Qt::LeftButton);
    EXPECT_EQ(View().DragOrigin(), QPoint(50, 50)) << "coming back is a new start";
    EXPECT_EQ(Scroll(), QPoint(200, ends.y()));

    // The release ends the drag: the closed hand goes, and later moves without a button do not
    // scroll.
    Mouse(QEvent::MouseButtonRelease, {50, 50}, Qt::LeftButton, Qt::NoButton);
    EXPECT_NE(Widget<TViewImage>(*form, "image1")->cursor().shape(), Qt::ClosedHandCursor);
    box->horizontalScrollBar()->setValue(100);
    MoveTo({700, 700});
    EXPECT_EQ(box->horizontalScrollBar()->value(), 100) << "no drag after the release";
}

// Calls the drag handler directly. Enter at (100, 100) sets the origin; Move at (90, 130) adds
// (10, -30), giving (510, 370); Leave at (95, 125) adds (5, -25) with the origin unchanged, giving
// (515, 345).
TEST_F(ViewTest, DragArithmeticWithoutTheGesture)
{
    ShowFrame(5.0, 500, 400);
    bool accept = true;
    form->image1DragOver(Widget<TViewImage>(*form, "image1"), Widget<TViewImage>(*form, "image1"), 100, 100,
                         TDragState::Enter, accept);
    form->image1DragOver(Widget<TViewImage>(*form, "image1"), Widget<TViewImage>(*form, "image1"), 90, 130,
                         TDragState::Move, accept);
    EXPECT_EQ(Scroll(), QPoint(510, 370));
    form->image1DragOver(Widget<TViewImage>(*form, "image1"), Widget<TViewImage>(*form, "image1"), 95, 125,
                         TDragState::Leave, accept);
    EXPECT_EQ(Scroll(), QPoint(515, 345)) << "the leaving report scrolls too";
    // A plain QObject as sender sits in no scroll area, so the handler has nothing to scroll.
    QObject notAView;
    form->image1DragOver(&notAView, &notAView, 0, 0, TDragState::Move, accept);
    EXPECT_EQ(Scroll(), QPoint(515, 345)) << "a sender outside a scroll area changes nothing";
}

} // namespace
} // namespace lensorva::test
