// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/image_list.h"
#include "app/side_panel.h"
#include "app/status_bar.h"
#include "app/tag.h"
#include "camera/camera_combo_box.h"
#include "support/event_wait.h"
#include "support/printers.h"
#include "support/test_support.h"
#include "support/window_fixture.h"
#include "support/window_widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QFile>
#include <QFrame>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

#include <algorithm>

namespace lensorva::test {
namespace {

// One camera (so that no key in the left column picks another), with rows in both
// columns, some with an auto mode, and every device write traced.
const char* const kTracedCamera = R"({"cameras": [
  {"name": "Brio",
   "video_proc_amp": {"Brightness": {"min": -64, "max": 64, "step": 1, "default": 0, "caps": 2},
                      "Contrast": {"min": 0, "max": 100, "step": 1, "default": 50, "caps": 2},
                      "Gamma": {"min": 100, "max": 300, "step": 1, "default": 200, "caps": 2},
                      "WhiteBalance": {"min": 2800, "max": 6500, "step": 10, "default": 4600, "caps": 3}},
   "camera_control": {"Zoom": {"min": 100, "max": 500, "step": 1, "default": 100, "caps": 2},
                      "Exposure": {"min": -11, "max": -2, "step": 1, "default": -6, "caps": 3},
                      "Focus": {"min": 0, "max": 255, "step": 5, "default": 0, "caps": 3}}}
], "trace": "TRACE"})";

// A fixture for the side panel, the drawer at the window's left edge. Its tests watch the panel's
// width, its animation timer and the camera writes the trace records.
class SidePanelTest : public WindowTest {
protected:
    // A shown, active window on the traced camera, its start-up writes taken.
    TForm1& ShownWindow(QSize size = QSize(1600, 1000))
    {
        // The start-up writes are taken from the trace below, so later checks see only writes the
        // test itself caused.
        WriteTracedCameras(kTracedCamera);
        TForm1& window = CreateWindow();
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        // The size is set after activation. Callers pass a short height when the panel must
        // scroll.
        window.resize(size);
        QCoreApplication::processEvents();
        TakeTrace();
        return window;
    }

    // Puts the pointer at `client` (the window's client coordinates).
    void PointerAt(QPoint client) { QCursor::setPos(form->centralWidget()->mapToGlobal(client)); }
    // The panel's width changes over timer ticks, so this polls until the width is reached or the
    // time runs out.
    bool WaitForWidth(int width, int timeoutMs = 3000)
    {
        return WaitUntil([&] { return Widget<QFrame>(*form, "pnlSide")->width() == width; }, timeoutMs);
    }
    QScrollBar* PanelBar() const
    {
        return form->findChild<QScrollArea*>(QStringLiteral("SideScroll"))->verticalScrollBar();
    }
    // False when nothing has the focus.
    bool FocusInPanel() const
    {
        QWidget* focus = QApplication::focusWidget();
        return focus && Widget<QFrame>(*form, "pnlSide")->isAncestorOf(focus);
    }
    // A wheel notch as the window system delivers it: to the window, at `global`, and
    // spontaneous (Qt hands a wheel the program sent itself to no parent).
    void Wheel(QPoint global, int delta)
    {
        QWindow* window = form->windowHandle();
        // Only a vertical delta; 120 is one notch, negative downward.
        QWheelEvent event(window->mapFromGlobal(QPointF(global)), QPointF(global), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&event);
        QCoreApplication::instance()->notify(window, &event); // sendEvent would make it the program's own
    }
    // Sends the key to the focus widget, or to the window when nothing has the focus.
    void PressKey(Qt::Key key)
    {
        QWidget* focus = QApplication::focusWidget();
        if (focus)
            QTest::keyClick(focus, key);
        else
            QTest::keyClick(form->windowHandle(), key);
    }
};

TEST_F(SidePanelTest, PinFreezesThePanelAndUnpinningClosesIt)
{
    WriteCameras(kTwoCameras);
    TForm1& window = CreateWindow();
    // The animation timer runs from the start at an 8 ms interval.
    EXPECT_TRUE(Widget<QTimer>(window, "tmrAnimate")->isActive());
    EXPECT_EQ(Widget<QTimer>(window, "tmrAnimate")->interval(), 8);
    // Set by hand to a width the animation would not choose, to show that pinning keeps the width
    // as it is.
    Widget<QFrame>(window, "pnlSide")->resize(300, Widget<QFrame>(window, "pnlSide")->height());

    window.BitBtn_PinClick(Widget<QToolButton>(window, "BitBtn_Pin"));
    // The pin button's Tag records the state: 1 pinned, 0 not.
    EXPECT_EQ(Tag(Widget<QToolButton>(window, "BitBtn_Pin")), 1);
    EXPECT_FALSE(Widget<QTimer>(window, "tmrAnimate")->isActive());
    EXPECT_EQ(Widget<QFrame>(window, "pnlSide")->width(), 300) << "pinned at whatever width it had";

    window.BitBtn_PinClick(Widget<QToolButton>(window, "BitBtn_Pin"));
    EXPECT_EQ(Tag(Widget<QToolButton>(window, "BitBtn_Pin")), 0);
    EXPECT_TRUE(Widget<QTimer>(window, "tmrAnimate")->isActive());
    // Unpinning closes the panel at once rather than over the next ticks.
    EXPECT_EQ(Widget<QFrame>(window, "pnlSide")->width(), 0);
}

TEST_F(SidePanelTest, PinSitsAboveTheSecondAutoHeader)
{
    WriteCameras(kTwoCameras);
    TForm1& window = CreateWindow();
    // An exact position inside the panel, with its tooltip below.
    EXPECT_EQ(Widget<QToolButton>(window, "BitBtn_Pin")->pos(), QPoint(530, 10));
    EXPECT_EQ(Widget<QToolButton>(window, "BitBtn_Pin")->toolTip(), QStringLiteral("Pin the panel open"));
}

TEST_F(SidePanelTest, APointerRestingAtTheEdgeOpensThePanelOnlyOnceItMoves)
{
    WriteCameras(kTwoCameras);
    TForm1& window = CreateWindow();
    // Where the pointer happens to be when the window appears: in the edge strip.
    PointerAt(QPoint(5, 300));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The panel starts at its designed width and closes by itself, even with the pointer inside
    // the edge strip.
    ASSERT_TRUE(WaitForWidth(0)) << "the designed width closes";
    // 300 ms with the pointer still gives the panel time to open if it were going to.
    ProcessEventsFor(300);
    EXPECT_EQ(Widget<QFrame>(window, "pnlSide")->width(), 0) << "a pointer that did not move opens nothing";

    // A one-pixel move inside the strip is enough to open the panel.
    PointerAt(QPoint(6, 300));
    EXPECT_TRUE(WaitForWidth(600));
}

TEST_F(SidePanelTest, ASettledPanelLetsTheAnimationRestUntilThePointerOrTheKeyComes)
{
    TForm1& window = ShownWindow();
    auto* animation = Widget<QTimer>(window, "tmrAnimate");
    PointerAt(QPoint(1200, 300));
    // Once the panel has settled and the pointer is still, the timer keeps running at the slower
    // rest interval.
    ASSERT_TRUE(WaitUntil([&] { return animation->interval() == SidePanelRestTickMs; }, 2000))
        << "a closed panel and a still pointer: the animation slows down";
    EXPECT_TRUE(animation->isActive());

    PointerAt(QPoint(5, 300));
    QCoreApplication::processEvents();
    // Checked after one pass of the event loop: the pointer's event switches back to the full pace
    // without waiting for a slow tick.
    EXPECT_EQ(animation->interval(), SidePanelTickMs) << "the pointer's event wakes it at once";
    EXPECT_TRUE(WaitForWidth(600));

    PointerAt(QPoint(1200, 300));
    ASSERT_TRUE(WaitForWidth(0));
    ASSERT_TRUE(WaitUntil([&] { return animation->interval() == SidePanelRestTickMs; }, 2000));
    // F9 toggles the panel and also ends the rest.
    QTest::keyClick(window.windowHandle(), Qt::Key_F9);
    EXPECT_EQ(animation->interval(), SidePanelTickMs) << "so does the key";
    EXPECT_TRUE(WaitForWidth(600));

    // Pinned while resting, unpinned: back at full pace.
    PointerAt(QPoint(5, 300));
    ASSERT_TRUE(WaitUntil([&] { return animation->interval() == SidePanelRestTickMs; }, 2000))
        << "open over the pointer, which stays";
    // Pin then unpin, both while the timer rests.
    window.BitBtn_PinClick(Widget<QToolButton>(window, "BitBtn_Pin"));
    window.BitBtn_PinClick(Widget<QToolButton>(window, "BitBtn_Pin"));
    EXPECT_TRUE(animation->isActive());
    EXPECT_EQ(animation->interval(), SidePanelTickMs);
}

TEST_F(SidePanelTest, DraggingThePanelsScrollBarKeepsItOpen)
{
    // Too short for the rows and lists: the panel scrolls.
    TForm1& window = ShownWindow(QSize(1600, 480));
    // The pointer is first moved away and then to the edge, so the panel sees a movement into the
    // strip.
    PointerAt(QPoint(900, 300));
    ProcessEventsFor(50);
    PointerAt(QPoint(5, 300));
    ASSERT_TRUE(WaitForWidth(600));
    QScrollBar* bar = PanelBar();
    ASSERT_TRUE(bar->isVisible());

    // The handle's rectangle is asked of the bar's own style, so the press lands on the handle
    // whatever style is active.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.pageStep = bar->pageStep();
    const QRect handle = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    QTest::mousePress(bar, Qt::LeftButton, {}, handle.center());
    // The drag has really begun before the pointer wanders.
    ASSERT_TRUE(bar->isSliderDown());
    // The drag strays far right of the panel, and above the window.
    for (const QPoint at : {QPoint(1200, 300), QPoint(1200, -40)}) {
        PointerAt(at);
        ProcessEventsFor(150);
        // While the handle is held, the panel stays at 600 even with the pointer outside it.
        EXPECT_EQ(Widget<QFrame>(window, "pnlSide")->width(), 600) << "still held open at " << at.x() << "," << at.y();
    }
    QTest::mouseRelease(bar, Qt::LeftButton, {}, handle.center());
    // Releasing the handle away from the panel lets it close.
    EXPECT_TRUE(WaitForWidth(0)) << "released away from the panel, it closes";
}

TEST_F(SidePanelTest, TheKeyOpensAndClosesThePanel)
{
    TForm1& window = ShownWindow();
    PointerAt(QPoint(1200, 300)); // over the view, far from the panel
    ASSERT_TRUE(WaitForWidth(0));

    // Opened by key with the pointer far away, the panel stays open through the wait below.
    QTest::keyClick(window.windowHandle(), Qt::Key_F9);
    ASSERT_TRUE(WaitForWidth(600));
    ProcessEventsFor(150);
    EXPECT_EQ(Widget<QFrame>(window, "pnlSide")->width(), 600) << "the key's opening stays while the pointer is away";
    QTest::keyClick(window.windowHandle(), Qt::Key_F9);
    EXPECT_TRUE(WaitForWidth(0));

    // Pinned, the key changes the width at once and the panel stays pinned.
    window.BitBtn_PinClick(Widget<QToolButton>(window, "BitBtn_Pin"));
    // Pinned, the timer is stopped, so each key press jumps straight to 600 or 0.
    QTest::keyClick(window.windowHandle(), Qt::Key_F9);
    EXPECT_EQ(Widget<QFrame>(window, "pnlSide")->width(), 600);
    QTest::keyClick(window.windowHandle(), Qt::Key_F9);
    EXPECT_EQ(Widget<QFrame>(window, "pnlSide")->width(), 0);
    EXPECT_EQ(Tag(Widget<QToolButton>(window, "BitBtn_Pin")), 1);
    EXPECT_FALSE(Widget<QTimer>(window, "tmrAnimate")->isActive());
}

TEST_F(SidePanelTest, TheWheelOverRowsScrollsThePanelAndWritesNothing)
{
    TForm1& window = ShownWindow(QSize(1600, 480));
    window.BitBtn_PinClick(Widget<QToolButton>(window, "BitBtn_Pin")); // open at 600 whatever the pointer does
    // Pinning keeps the current width, so the width is set to 600 by hand.
    Widget<QFrame>(window, "pnlSide")->resize(600, Widget<QFrame>(window, "pnlSide")->height());
    QCoreApplication::processEvents();
    QScrollBar* bar = PanelBar();
    // The rows must overflow the panel, or the wheel would have nothing to scroll.
    ASSERT_GT(bar->maximum(), 0);

    struct Row {
        QSlider* slider;
        QCheckBox* box;
    };
    // Rows from both columns, some of them with an auto checkbox. The wheel is sent over each
    // slider and each checkbox.
    const Row rows[] = {{VideoProcAmpSlider(window, 0), VideoProcAmpBox(window, 0)},
                        {VideoProcAmpSlider(window, 7), VideoProcAmpBox(window, 7)},
                        {CameraControlSlider(window, 3), CameraControlBox(window, 3)},
                        {CameraControlSlider(window, 4), CameraControlBox(window, 4)},
                        {CameraControlSlider(window, 6), CameraControlBox(window, 6)}};
    for (const Row& row : rows) {
        for (QWidget* target : {static_cast<QWidget*>(row.slider), static_cast<QWidget*>(row.box)}) {
            SCOPED_TRACE(target->objectName().toStdString());
            const int value = row.slider->value();
            const bool automatic = row.box->isChecked();
            for (const int delta : {-120, 120}) {
                // Down from the top, or up from just below the row's top.
                const int start = delta < 0 ? 0 : std::clamp(target->y() - 20, 1, bar->maximum());
                bar->setValue(start);
                const QPoint global = target->mapToGlobal(target->rect().center());
                // The row itself must be under the point, so the wheel really lands on it and not
                // on the panel around it.
                ASSERT_EQ(window.childAt(window.mapFromGlobal(global)), target);
                Wheel(global, delta);
                // A notch down raises the bar's value and a notch up lowers it.
                EXPECT_EQ(bar->value() > start, delta < 0) << "the panel scrolled " << bar->value() - start;
                EXPECT_NE(bar->value(), start);
                // The status bar's first panel shows the pointer's global position as "[x,y]".
                EXPECT_EQ(Widget<TStatusBar>(window, "StatusBar1")->PanelText(0),
                          QStringLiteral("[%1,%2]").arg(global.x()).arg(global.y()));
            }
            // Neither the slider's value nor the auto box changed.
            EXPECT_EQ(row.slider->value(), value);
            EXPECT_EQ(row.box->isChecked(), automatic);
        }
    }
    EXPECT_EQ(TakeTrace(), QStringList()) << "the wheel wrote to the camera";

    // A panel that has room for everything does not scroll, and still writes nothing.
    window.resize(1600, 1060);
    QCoreApplication::processEvents();
    ASSERT_EQ(bar->maximum(), 0);
    Wheel(CameraControlSlider(window, 4)->mapToGlobal(QPoint(120, 17)), -120);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(TakeTrace(), QStringList());
}

TEST_F(SidePanelTest, TheKeyboardReachesTheRowsOnlyWhileThePanelIsOpen)
{
    TForm1& window = ShownWindow();
    ASSERT_TRUE(WaitForWidth(0));
    Widget<TCameraComboBox>(window, "cbCamera")->setFocus();
    // Twelve Tabs with the panel closed. Each Up goes to whatever has the focus, and with a single
    // camera an Up in the camera list picks nothing else.
    for (int i = 0; i < 12; ++i) {
        PressKey(Qt::Key_Tab);
        EXPECT_FALSE(FocusInPanel()) << "Tab " << i << " reached "
                                     << QApplication::focusWidget()->objectName().toStdString();
        PressKey(Qt::Key_Up);
    }
    EXPECT_EQ(TakeTrace(), QStringList()) << "keys reached the closed panel";

    // Opened, the keyboard may go in; Up on a row's slider writes.
    QTest::keyClick(window.windowHandle(), Qt::Key_F9);
    ASSERT_TRUE(WaitForWidth(600));
    // Up to 40 Tabs, stopping at the first slider to get the focus.
    for (int i = 0; i < 40 && !qobject_cast<QSlider*>(QApplication::focusWidget()); ++i)
        PressKey(Qt::Key_Tab);
    ASSERT_TRUE(FocusInPanel());
    // Up on the focused slider reaches the device, so the trace is not empty.
    PressKey(Qt::Key_Up);
    EXPECT_FALSE(TakeTrace().isEmpty());

    // Closing takes the focus out again.
    QTest::keyClick(window.windowHandle(), Qt::Key_F9);
    ASSERT_TRUE(WaitForWidth(0));
    // With the panel closed, the focus is no longer inside it.
    EXPECT_FALSE(FocusInPanel());
}

} // namespace
} // namespace lensorva::test
