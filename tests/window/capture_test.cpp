// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/status_bar.h"
#include "camera/capture_request.h"
#include "camera/format_list_box.h"
#include "platform/simulated/simulated_backend.h"
#include "support/test_support.h"
#include "support/window_widgets.h"
#include "view/view_image.h"
#include "window/capture_fixture.h"

#include <QAction>
#include <QPushButton>
#include <QTest>

namespace lensorva::test {
namespace {

using Configs = std::vector<StreamConfig>;

// Each test builds its own window through CreateCaptureWindow, so this fixture adds nothing;
// `messages` collects every text the window would show the operator in a dialog.
class CaptureTest : public CaptureWindowTest { };

// The window opens with camera 0 selected but no format row chosen, so Start has nothing to
// request: it must prompt once and leave stream, timer, buttons, selection and log as they were.
TEST_F(CaptureTest, StartWithoutAFormatAsksForOneAndChangesNothing)
{
    TForm1& window = CreateCaptureWindow();
    // Taken before the trigger, so the last comparison proves Start appended no log line.
    const QStringList log = LogLines();
    Widget<QAction>(window, "Action_Start")->trigger();
    // CreateCaptureWindow routed ShowMessage into `messages`, so the prompt lands here instead of
    // in a dialog.
    EXPECT_EQ(messages, QStringList{QStringLiteral("請先從列表中選擇一個解析度")});
    EXPECT_FALSE(Part<CaptureController>(window).Capture());
    EXPECT_FALSE(Widget<QTimer>(window, "Timer1")->isActive());
    EXPECT_TRUE(Widget<QPushButton>(window, "btnStart")->isEnabled());
    EXPECT_TRUE(Widget<QPushButton>(window, "btnStop")->isEnabled()) << "both enabled at program start, and still so";
    EXPECT_EQ(Widget<TCameraComboBox>(window, "cbCamera")->currentIndex(), 0);
    EXPECT_EQ(LogLines(), log);
}

TEST_F(CaptureTest, StartRequestsTheFormatThenRuns)
{
    // Each case is a row of Small Cam's format list, the configurations the simulated stream must
    // receive and the frame size expected; row 1, for example, is the 48x32 RGB24 entry of
    // kSmallCameras, so Configure gets one Rgb24 48x32 config and the first frame is 48x32.
    const std::tuple<int, Configs, cv::Size> cases[] = {
        {0, {{PixelFormat::Mjpg, {}, FrameSize{160, 120}, std::nullopt}}, {160, 120}},
        // Every format is asked for, so the camera captures the format chosen.
        {1, {{PixelFormat::Rgb24, {}, FrameSize{48, 32}, std::nullopt}}, {48, 32}},
        {2, {{PixelFormat::Yuyv, {}, FrameSize{48, 30}, std::nullopt}}, {48, 30}},
    };
    TForm1& window = CreateCaptureWindow();
    for (const auto& [row, configs, size] : cases) {
        // Stopping first makes each case start from a stopped window; on the first pass nothing is
        // running yet.
        window.btnStopClick(Widget<QPushButton>(window, "btnStop"));
        // Camera 0 is already selected, so Choose only moves the format row and emits no
        // activation.
        Choose(0, row);
        window.Action_StartExecute(Widget<QPushButton>(window, "btnStart"));
        ASSERT_TRUE(Part<CaptureController>(window).Capture()) << row;
        EXPECT_EQ(Stream().Configurations(), configs) << row;
        EXPECT_TRUE(Widget<QTimer>(window, "Timer1")->isActive());
        EXPECT_TRUE(Part<FrameLoop>(window).Worker())
            << "finished frames wake the window; the timer only says capture runs";
        EXPECT_FALSE(Widget<QPushButton>(window, "btnStart")->isEnabled());
        EXPECT_TRUE(Widget<QPushButton>(window, "btnStop")->isEnabled());
        // Waits up to five seconds for the worker's first frame, then runs one timer tick so the
        // frame reaches FrameLoop and the view.
        FrameTick();
        EXPECT_EQ(Part<FrameLoop>(window).Frame().size(), size) << "the stream delivers the requested size";
        // The view takes the size of the frame it shows.
        EXPECT_EQ(Widget<TViewImage>(window, "image1")->size(), QSize(size.width, size.height));
    }
    EXPECT_TRUE(messages.isEmpty());
}

// A driver that fails in a way the backend does not expect.
class ThrowingOpenBackend : public simulated::Backend {
public:
    using simulated::Backend::Backend;
    // Throws instead of returning a failed stream, a path the backend's normal results do not
    // cover.
    std::unique_ptr<ICaptureStream> OpenCapture(int) override { throw std::runtime_error("driver fault"); }
};

TEST_F(CaptureTest, AFailureWhileStartingIsShownNotThrownIntoQt)
{
    // Built by hand instead of with CreateCaptureWindow because the backend must be the throwing
    // one; config folder and executable path point into the temporary directory.
    WriteCameras(kSmallCameras);
    TForm1Options options = DefaultOptions();
    options.ShowMessage = [this](const QString& text) { messages << text; };
    options.ConfigFolder = dir.filePath(QStringLiteral("config"));
    options.ExecutablePath = dir.filePath(QStringLiteral("lensorva"));
    form = std::make_unique<TForm1>(std::make_shared<ThrowingOpenBackend>(camerasPath), options);
    Choose(0, 0);
    // The click runs Start through Qt's signal; the exception must be caught in the handler, and
    // its what() text becomes the one message shown.
    EXPECT_NO_THROW(Widget<QPushButton>(*form, "btnStart")->click());
    EXPECT_EQ(messages, QStringList{QStringLiteral("driver fault")});
    EXPECT_FALSE(Part<CaptureController>(*form).Capture());
    EXPECT_FALSE(Widget<QTimer>(*form, "Timer1")->isActive());
}

// Busy Cam is marked busy in kSmallCameras, so opening it fails.
TEST_F(CaptureTest, ABusyCameraLeavesNoSelectionAndLogsWhy)
{
    TForm1& window = CreateCaptureWindow();
    // Camera 1 is Busy Cam; row 0 is its only format, 16x8 YUY2.
    Choose(1, 0);
    const QStringList log = LogLines();
    window.Action_StartExecute(Widget<QPushButton>(window, "btnStart"));
    EXPECT_FALSE(Part<CaptureController>(window).Capture());
    // The failed start clears the camera choice while the three list entries stay.
    EXPECT_EQ(Widget<TCameraComboBox>(window, "cbCamera")->currentIndex(), -1);
    EXPECT_EQ(CameraEntries().size(), 3) << "the entries stay";
    EXPECT_EQ(Widget<TFormatListBox>(window, "lbDetail")->ItemIndex(), -1);
    // Its format stays listed, though no row is selected.
    EXPECT_EQ(FormatEntries(), QStringList{"Res: 16x8 | Format: YUY2 "});
    EXPECT_FALSE(Widget<QTimer>(window, "Timer1")->isActive());
    EXPECT_TRUE(Widget<QPushButton>(window, "btnStart")->isEnabled()) << "buttons as they were";
    EXPECT_TRUE(Widget<QPushButton>(window, "btnStop")->isEnabled());
    // Earlier log lines are untouched and exactly one line is appended.
    EXPECT_EQ(LogLines().mid(0, log.size()), log);
    EXPECT_EQ(LoggedMessages().mid(LoggedMessages().size() - 1), QStringList{"Cannot start camera: Busy Cam (busy)"})
        << "one line naming the camera and the reason";
    EXPECT_EQ(LogLines().size(), log.size() + 1);
    EXPECT_TRUE(messages.isEmpty());
}

// Other Cam is chosen while listed, then the camera file is rewritten without it, so at Start the
// backend no longer has it.
TEST_F(CaptureTest, ACameraGoneBeforeItsStartIsLoggedAsNoLongerPresent)
{
    TForm1& window = CreateCaptureWindow();
    Choose(2, 0);
    // Only the file changes; the window's list is not rescanned and still shows Other Cam at index
    // 2.
    WriteCameras(R"({"cameras": [{"name": "Small Cam"}]})");
    window.Action_StartExecute(Widget<QPushButton>(window, "btnStart"));
    EXPECT_FALSE(Part<CaptureController>(window).Capture());
    EXPECT_EQ(Widget<TCameraComboBox>(window, "cbCamera")->currentIndex(), -1);
    EXPECT_EQ(Widget<TFormatListBox>(window, "lbDetail")->ItemIndex(), -1);
    EXPECT_EQ(LoggedMessages().last(), QStringLiteral("Cannot start camera: Other Cam (no longer present)"));
}

// Running Stop twice shows a second Stop on a stopped window changes nothing.
TEST_F(CaptureTest, StopReleasesTheStreamKeepsThePictureAndCanBeRepeated)
{
    TForm1& window = CreateCaptureWindow();
    Choose(0, 1);
    window.Action_StartExecute(Widget<QPushButton>(window, "btnStart"));
    FrameTick();
    // copy() takes a deep copy, so `shown` stays the picture of this moment whatever the view does
    // later.
    const QImage shown = Widget<TViewImage>(window, "image1")->Picture().copy();
    ASSERT_FALSE(shown.isNull());
    for (int time = 0; time < 2; ++time) {
        Widget<QPushButton>(window, "btnStop")->click();
        EXPECT_FALSE(Part<CaptureController>(window).Capture());
        // The loop's frame is dropped while the view keeps its last picture.
        EXPECT_TRUE(Part<FrameLoop>(window).Frame().empty());
        EXPECT_FALSE(Widget<QTimer>(window, "Timer1")->isActive());
        EXPECT_TRUE(Widget<QPushButton>(window, "btnStart")->isEnabled());
        // After Stop only Start is enabled, unlike program start, where both are.
        EXPECT_FALSE(Widget<QPushButton>(window, "btnStop")->isEnabled());
        EXPECT_EQ(Widget<TViewImage>(window, "image1")->Picture(), shown) << "the last picture stays";
    }
}

// Start1 and Start2 are menu actions wired to the same start and stop paths as the buttons.
TEST_F(CaptureTest, DeviceMenuStartsAndStopsLikeTheButtons)
{
    TForm1& window = CreateCaptureWindow();
    Choose(0, 2);
    Widget<QAction>(window, "Start1")->trigger();
    ASSERT_TRUE(Part<CaptureController>(window).Capture());
    EXPECT_FALSE(Widget<QPushButton>(window, "btnStart")->isEnabled());
    Widget<QAction>(window, "Start2")->trigger();
    EXPECT_FALSE(Part<CaptureController>(window).Capture());
    EXPECT_FALSE(Widget<QTimer>(window, "Timer1")->isActive());
    EXPECT_TRUE(Widget<QPushButton>(window, "btnStart")->isEnabled());
}

TEST_F(CaptureTest, StartWhileCapturingReplacesTheStream)
{
    TForm1& window = CreateCaptureWindow();
    Choose(0, 1);
    window.Action_StartExecute(Widget<QPushButton>(window, "btnStart"));
    FrameTick();
    Choose(0, 2);
    // The sender is the format list instead of the button; Start must behave the same.
    window.Action_StartExecute(Widget<TFormatListBox>(window, "lbDetail"));
    ASSERT_TRUE(Part<CaptureController>(window).Capture());
    // The stream now holds only the YUY2 config, while the first one was asked for RGB24, so a
    // fresh stream replaced the old one.
    EXPECT_EQ(Stream().Configurations(), (Configs{{PixelFormat::Yuyv, {}, FrameSize{48, 30}, std::nullopt}}));
    EXPECT_TRUE(Part<FrameLoop>(window).Frame().empty()) << "the old stream's frame went with it";
    EXPECT_TRUE(Widget<QTimer>(window, "Timer1")->isActive());
    FrameTick();
    EXPECT_EQ(Part<FrameLoop>(window).Frame().size(), cv::Size(48, 30));
}

// Choose emits `activated` as a real selection does, and row -1 leaves the new camera's formats
// unchosen.
TEST_F(CaptureTest, ChoosingAnotherCameraWhileCapturingStopsAndListsItsFormats)
{
    TForm1& window = CreateCaptureWindow();
    Choose(0, 0);
    window.Action_StartExecute(Widget<QPushButton>(window, "btnStart"));
    FrameTick();
    Choose(2, -1);
    EXPECT_FALSE(Part<CaptureController>(window).Capture());
    EXPECT_TRUE(Part<FrameLoop>(window).Frame().empty());
    EXPECT_FALSE(Widget<QTimer>(window, "Timer1")->isActive());
    EXPECT_TRUE(Widget<QPushButton>(window, "btnStart")->isEnabled());
    EXPECT_FALSE(Widget<QPushButton>(window, "btnStop")->isEnabled());
    EXPECT_EQ(FormatEntries(), (QStringList{"Res: 24x16 | Format: YUY2 ", "Res: 8x8 | Format: MJPG "}));
    EXPECT_EQ(Widget<TFormatListBox>(window, "lbDetail")->ItemIndex(), -1) << "nothing is started";

    // Row 1 of Other Cam is its 8x8 MJPG format.
    Widget<TFormatListBox>(window, "lbDetail")->SetItemIndex(1);
    window.Action_StartExecute(Widget<QPushButton>(window, "btnStart"));
    ASSERT_TRUE(Part<CaptureController>(window).Capture()) << "the new camera opens";
    FrameTick();
    EXPECT_EQ(Part<FrameLoop>(window).Frame().size(), cv::Size(8, 8));
}

// A double-click starts capture with the highlighted row; a second one on row 0 restarts with
// 160x120 MJPG.
TEST_F(CaptureTest, DoubleClickOnAFormatRestartsWithIt)
{
    TForm1& window = CreateCaptureWindow();
    Choose(0, 1);
    window.lbDetailDblClick(Widget<TFormatListBox>(window, "lbDetail"));
    ASSERT_TRUE(Part<CaptureController>(window).Capture());
    FrameTick();
    Widget<TFormatListBox>(window, "lbDetail")->SetItemIndex(0);
    window.lbDetailDblClick(Widget<TFormatListBox>(window, "lbDetail"));
    ASSERT_TRUE(Part<CaptureController>(window).Capture());
    FrameTick();
    EXPECT_EQ(Part<FrameLoop>(window).Frame().size(), cv::Size(160, 120));
    // The last two log lines hold the row index and the row's text.
    EXPECT_EQ(LogLines().mid(LogLines().size() - 2), (QStringList{"0", "Res: 160x120 | Format: MJPG "}));
}

TEST_F(CaptureTest, AClickOnAnotherFormatWhileCapturingSaysHowToSwitch)
{
    TForm1& window = CreateCaptureWindow();
    auto* formats = Widget<TFormatListBox>(window, "lbDetail");
    // Clicks the centre of the row's rectangle on the viewport, as the mouse does; the rectangles
    // are valid only once the window is shown and exposed.
    const auto click = [formats](int row) {
        const QRect place = formats->visualItemRect(formats->item(row));
        QTest::mouseClick(formats->viewport(), Qt::LeftButton, {}, place.center());
    };
    // Panel 2 of the status bar is where the switch hint appears.
    const auto status = [&window] { return Widget<TStatusBar>(window, "StatusBar1")->PanelText(2); };
    const QString hint = QStringLiteral("Double-click or press Enter to switch to this format");
    window.resize(1200, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // While stopped, a click on row 1 only highlights it and shows no hint.
    click(1); // not capturing: a click only chooses
    EXPECT_NE(status(), hint);
    // Started by Start (as the session restore does), not from the list.
    Choose(0, 0);
    window.Action_StartExecute(Widget<QPushButton>(window, "btnStart"));
    ASSERT_TRUE(Part<CaptureController>(window).Capture());
    // Row 0 is the running format, so clicking it gives no hint.
    click(0);
    EXPECT_NE(status(), hint) << "the format that runs";
    // Row 2 differs from the running format, so the hint appears.
    click(2);
    EXPECT_EQ(status(), hint);
    // Still the single config from Start: no stream was restarted.
    EXPECT_EQ(Stream().Configurations().size(), 1u) << "a click switches nothing";
}

} // namespace
} // namespace lensorva::test
