// SPDX-License-Identifier: GPL-3.0-or-later
// The usual keys of the window, in every locale.
#include "camera/capture_controller.h"
#include "support/event_wait.h"
#include "support/test_support.h"
#include "support/window_parts.h"
#include "support/window_widgets.h"
#include "view/full_screen_view.h"
#include "view/view_controller.h"
#include "window/capture_fixture.h"

#include <QAction>
#include <QApplication>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

namespace lensorva::test {
namespace {

// A small camera with one control, so that its slider can take the focus.
constexpr const char* kCameraWithControl = R"({"cameras": [
  {"name": "Small Cam", "fps": 200, "formats": [{"width": 160, "height": 120, "fourcc": "YUY2"}],
   "video_proc_amp": {"Brightness": {"min": -64, "max": 64, "step": 1, "default": 0, "caps": 2}}}
]})";

// A fixture whose windows hold the keyboard focus. It records shown messages and the URLs the
// window asks to open, instead of opening them.
class ShortcutTest : public CaptureWindowTest {
protected:
    // A shown, active window, so that its keys reach it.
    TForm1& CreateActiveWindow()
    {
        // Each call writes the camera list and builds a fresh window, so a test may call it again
        // after a key has closed the previous window.
        WriteCameras(kCameraWithControl);
        TForm1Options options = DefaultOptions();
        options.ShowMessage = [this](const QString& text) { messages << text; };
        options.OpenUrl = [this](const QUrl& url) { opened << url; };
        TForm1& window = CreateWindow(options);
        window.show();
        window.activateWindow();
        // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions that
        // return void.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        return window;
    }
    // The key pressed where the keyboard focus is, as the window system delivers it.
    static void Press(QKeyCombination key)
    {
        // With no focus widget the key goes to the active window, much as the window system sends
        // it. If neither exists, the test stops.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        ASSERT_TRUE(target);
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
    }

    // Every URL the window asked to open, in order.
    QList<QUrl> opened;
};

TEST_F(ShortcutTest, EachKeyRunsItsCommand)
{
    // Each key with the action it must trigger exactly once. Ctrl+Plus and Ctrl+Equal both zoom
    // in.
    const std::pair<QKeyCombination, const char*> cases[] = {
        {Qt::CTRL | Qt::Key_Q, "Exit1"},
        {QKeyCombination(Qt::Key_F1), "Information1"},
        {Qt::CTRL | Qt::Key_S, "SaveImage1"},
        {Qt::CTRL | Qt::Key_Plus, "ZoomInAction"},
        {Qt::CTRL | Qt::Key_Equal, "ZoomInAction"},
        {Qt::CTRL | Qt::Key_Minus, "ZoomOutAction"},
        {Qt::CTRL | Qt::Key_0, "ZoomResetAction"},
        {QKeyCombination(Qt::Key_Space), "StartStopAction"},
        {QKeyCombination(Qt::Key_F11), "FullScreenViewAction"},
        {QKeyCombination(Qt::Key_F), "FitToWindow1"},
    };
    WriteFile(dir, QStringLiteral("readme.html"), "<html></html>"); // the guide beside the program
    for (const auto& [key, name] : cases) {
        // A new window for every key, because Ctrl+Q closes the one it is sent to.
        TForm1& window = CreateActiveWindow();
        // Where the operator left it after picking a format; a focused button would take Space.
        Widget<QWidget>(window, "lbDetail")->setFocus();
        // Spies on the named action's triggered signal.
        QSignalSpy triggered(Widget<QAction>(window, QString::fromLatin1(name)), &QAction::triggered);
        Press(key);
        EXPECT_EQ(triggered.count(), 1) << name;
        if (QByteArray(name) == "Exit1") {
            EXPECT_FALSE(window.isVisible()) << "Ctrl+Q closes the window";
        }
    }
    // Counted over the whole loop: of all the keys, only F1 opens a URL.
    EXPECT_EQ(opened.size(), 1) << "F1 opens the user guide";
}

TEST_F(ShortcutTest, ZoomKeysStepFromTheCurrentFactor)
{
    TForm1& window = CreateActiveWindow();
    ViewController& view = Part<ViewController>(window);
    // The factor moves one step along a fixed ladder rather than by a constant ratio. Here it goes
    // 1 to 1.5 to 2, back down to 1.5, resets to 1 with Ctrl+0, then falls to 2/3 and 0.5. From
    // 1.5 up to 2 is a ratio of 4/3, and from 2/3 down to 0.5 is 3/4.
    const std::pair<QKeyCombination, double> steps[] = {
        {Qt::CTRL | Qt::Key_Plus, 1.5}, {Qt::CTRL | Qt::Key_Equal, 2.0},     {Qt::CTRL | Qt::Key_Minus, 1.5},
        {Qt::CTRL | Qt::Key_0, 1.0},    {Qt::CTRL | Qt::Key_Minus, 2.0 / 3}, {Qt::CTRL | Qt::Key_Minus, 0.5},
    };
    for (const auto& [key, zoom] : steps) {
        Press(key);
        // NEAR because 2/3 has no exact double.
        EXPECT_NEAR(view.ZoomFactor(), zoom, 1e-9) << key.toCombined();
    }
}

TEST_F(ShortcutTest, SpaceStartsAndStopsUnlessTheFocusedWidgetTakesIt)
{
    TForm1& window = CreateActiveWindow();
    // A camera and format are chosen first, so Space has something to start.
    Choose(0, 0);
    CaptureController& capture = Part<CaptureController>(window);
    Widget<QWidget>(window, "lbDetail")->setFocus();
    Press(QKeyCombination(Qt::Key_Space));
    EXPECT_TRUE(capture.Capturing()) << "Space starts";
    Press(QKeyCombination(Qt::Key_Space));
    EXPECT_FALSE(capture.Capturing()) << "and stops";
    EXPECT_TRUE(messages.isEmpty());

    // Widgets that use Space themselves. The capture is stopped when this loop begins, so a Space
    // that leaked through would start it.
    const std::pair<const char*, QWidget*> takers[] = {
        {"a slider", VideoProcAmpSlider(window, 0)},
        {"the camera list", Widget<QWidget>(window, "cbCamera")},
        {"a button", Widget<QWidget>(window, "btnEnum")},
    };
    for (const auto& [name, focused] : takers) {
        focused->setFocus();
        // Stops if the focus did not move, since the check after it would prove nothing.
        ASSERT_EQ(QApplication::focusWidget(), focused) << name;
        Press(QKeyCombination(Qt::Key_Space));
        EXPECT_FALSE(capture.Capturing()) << name << " keeps its Space";
    }
}

TEST_F(ShortcutTest, F11ShowsTheViewAloneAndF11OrEscBringsItBack)
{
    // The same round trip twice: once leaving with Escape, once with F11.
    for (const QKeyCombination leave : {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::Key_F11)}) {
        TForm1& window = CreateActiveWindow();
        auto* box = Widget<QScrollArea>(window, "ScrollBox1");
        ProcessEventsFor(50); // the shown window's layout settles
        // The view's place in the window, which it must get back after full screen.
        const QRect home = box->geometry();
        FullScreenView& fullScreen = Part<FullScreenView>(window);
        Press(QKeyCombination(Qt::Key_F11));
        ASSERT_TRUE(fullScreen.Active());
        // While full screen, the scroll area belongs to the full-screen window, not to the main
        // one.
        EXPECT_EQ(box->window(), fullScreen.Screen());
        EXPECT_TRUE(fullScreen.Screen()->isFullScreen());

        // The full-screen window is made active so that Press sends keys to it.
        fullScreen.Screen()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(fullScreen.Screen()));
        Press(Qt::CTRL | Qt::Key_Plus);
        EXPECT_NEAR(Part<ViewController>(window).ZoomFactor(), 1.5, 1e-9) << "the zoom keys work there too";
        Press(leave);
        // Leaving full screen may finish after the key returns, so the test waits for it.
        EXPECT_TRUE(WaitUntil([&] { return !fullScreen.Active(); }));
        EXPECT_EQ(box->window(), &window);
        // Back at the same place and size, and shown again.
        EXPECT_EQ(box->geometry(), home);
        EXPECT_TRUE(box->isVisible());
    }
}

} // namespace
} // namespace lensorva::test
