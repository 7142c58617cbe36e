// SPDX-License-Identifier: GPL-3.0-or-later
// The hand-over between the frame worker and the window: frames arrive without
// the window polling, the paused timer, mode changes between frames, stopping
// while the worker runs.
#include "support/event_wait.h"
#include "support/window_widgets.h"
#include "view/view_image.h"
#include "window/capture_fixture.h"

#include <QAction>
#include <QPushButton>
#include <opencv2/core.hpp>

namespace lensorva::test {
namespace {

using namespace std::chrono_literals;

class FrameHandOverTest : public CaptureWindowTest {
protected:
    void StartSmallCamera(int format = 0)
    {
        CreateCaptureWindow();
        Choose(0, format);
        form->Action_StartExecute(Widget<QPushButton>(*form, "btnStart"));
        ASSERT_TRUE(Part<CaptureController>(*form).Capture());
    }
    // The camera's frame number, carried in the red channel.
    int ShownNumber() const
    {
        return Part<FrameLoop>(*form).Frame().empty() ? -1 : Part<FrameLoop>(*form).Frame().at<cv::Vec3b>(0, 0)[2];
    }
};

TEST_F(FrameHandOverTest, FramesAreShownWhenTheyArriveAndThePictureIsPaintedAs32Bits)
{
    StartSmallCamera(1); // raw frames: the pattern exactly
    TForm1& window = *form;
    ASSERT_TRUE(WaitUntil([&] { return !Part<FrameLoop>(window).Frame().empty(); }))
        << "no tick called: the worker woke the window";
    const int first = ShownNumber();
    ASSERT_TRUE(WaitUntil([&] { return ShownNumber() != first; })) << "and keeps waking it";

    const QImage& display = Widget<TViewImage>(window, "image1")->DisplayPicture();
    EXPECT_EQ(display.format(), QImage::Format_RGB32);
    EXPECT_EQ(display.size(), QSize(48, 32));
    // The 24-bit picture (saving, copying) is made from the painted one: the same pixels.
    const QImage bitmap = Widget<TViewImage>(window, "image1")->Picture();
    EXPECT_EQ(bitmap.format(), QImage::Format_BGR888);
    EXPECT_EQ(bitmap, display.convertToFormat(QImage::Format_BGR888));
    EXPECT_EQ(bitmap.pixelColor(17, 5), QColor(ShownNumber(), 5, 17)) << "R: frame number, G: y, B: x";
}

TEST_F(FrameHandOverTest, APausedTimerShowsNothingAndItsRestartShowsTheWaitingFrame)
{
    StartSmallCamera();
    TForm1& window = *form;
    ASSERT_TRUE(WaitUntil([&] { return !Part<FrameLoop>(window).Frame().empty(); }));
    Widget<QTimer>(window, "Timer1")->stop(); // as while the save dialog is open
    ProcessEventsFor(20);
    const int paused = ShownNumber();
    const QImage picture = Widget<TViewImage>(window, "image1")->Picture();
    ProcessEventsFor(60); // 12 frames' time at 200 fps
    EXPECT_EQ(ShownNumber(), paused);
    EXPECT_EQ(Widget<TViewImage>(window, "image1")->Picture(), picture);

    Widget<QTimer>(window, "Timer1")->start();
    EXPECT_TRUE(WaitUntil([&] { return ShownNumber() != paused; }, 2000))
        << "the restart shows at once, not after the timer's own interval";
}

TEST_F(FrameHandOverTest, AModeChangeBetweenFramesAppliesFromTheNextFrame)
{
    CreateCaptureWindow();
    TForm1& window = *form;
    ScriptedStream& stream = InstallScriptedStream();
    cv::Mat first(2, 4, CV_8UC3, cv::Scalar::all(0));
    first.at<cv::Vec3b>(0, 0) = {9, 9, 9};
    cv::Mat second = first.clone();
    second.at<cv::Vec3b>(1, 2) = {5, 5, 5};
    cv::Mat third = first.clone();
    third.at<cv::Vec3b>(1, 3) = {7, 7, 7};
    for (const cv::Mat& frame : {first, second, third})
        stream.script.push_back(frame.clone());

    Tick();
    EXPECT_EQ(cv::norm(Part<FrameLoop>(window).Frame(), first, cv::NORM_INF), 0) << "shown as it came";

    // Meanwhile the worker finished the second frame, unmirrored; then the operator picks Mirror.
    ASSERT_TRUE(Part<FrameLoop>(window).Worker()->WaitUntilIdle(5s));
    Widget<QAction>(window, "Mirror1")->trigger();
    ASSERT_TRUE(Part<FrameLoop>(window).Worker()->WaitUntilIdle(5s));
    window.Timer1Timer();
    cv::Mat mirrored;
    cv::flip(third, mirrored, 1);
    EXPECT_EQ(cv::norm(Part<FrameLoop>(window).Frame(), mirrored, cv::NORM_INF), 0)
        << "the second frame, made under the old mode, is never shown; the next one is mirrored";
    EXPECT_EQ(Widget<TViewImage>(window, "image1")->Picture().pixelColor(0, 1), QColor(7, 7, 7));
    EXPECT_EQ(Widget<TViewImage>(window, "image1")->Picture().pixelColor(3, 0), QColor(9, 9, 9));
}

TEST_F(FrameHandOverTest, StopAndCloseWhileTheWorkerFilters)
{
    StartSmallCamera();
    TForm1& window = *form;
    Widget<QAction>(window, "GaussianBlur1")->trigger(); // the slowest filter: the worker is often busy
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(WaitUntil([&] { return !Part<FrameLoop>(window).Frame().empty(); }));
        window.btnStopClick(Widget<QPushButton>(window, "btnStop"));
        EXPECT_FALSE(Part<FrameLoop>(window).Worker());
        EXPECT_TRUE(Part<FrameLoop>(window).Frame().empty());
        EXPECT_FALSE(Widget<QTimer>(window, "Timer1")->isActive());
        ProcessEventsFor(10); // a wake-up posted before the stop finds nothing to show
        EXPECT_TRUE(Part<FrameLoop>(window).Frame().empty());
        EXPECT_EQ(Widget<TViewImage>(window, "image1")->Picture().size(), QSize(160, 120)) << "the last picture stays";
        window.Action_StartExecute(Widget<QPushButton>(window, "btnStart"));
    }
    ASSERT_TRUE(WaitUntil([&] { return !Part<FrameLoop>(window).Frame().empty(); }));
    form.reset(); // closing while frames are in work and wake-ups are queued
    ProcessEventsFor(20);
}

} // namespace
} // namespace lensorva::test
