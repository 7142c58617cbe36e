// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/status_bar.h"
#include "support/same_image.h"
#include "support/window_parts.h"
#include "support/window_widgets.h"
#include "view/view_controller.h"
#include "view/view_image.h"
#include "window/capture_fixture.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <opencv2/imgproc.hpp>

#include <functional>
#include <typeinfo>

namespace lensorva::test {
namespace {

using Result = ICaptureStream::FrameResult;

// What the view must show for a frame, computed here with OpenCV directly.
using Reference = std::function<cv::Mat(const cv::Mat&)>;

// Builds the reference for the grey filters: the frame goes to single-channel grey, the filter
// runs on that, and the result goes back to three-channel BGR so it can be compared with the
// view's 24-bit picture.
cv::Mat GreyFilter(const cv::Mat& frame, const std::function<void(const cv::Mat&, cv::Mat&)>& filter)
{
    cv::Mat grey, filtered, colour;
    cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
    filter(grey, filtered);
    cv::cvtColor(filtered, colour, cv::COLOR_GRAY2BGR);
    return colour;
}

// Copies the view's picture into a Mat, so the OpenCV references can be compared with it. BGR888
// is required so that the byte order matches OpenCV's BGR.
cv::Mat PictureAsMat(const QImage& picture)
{
    EXPECT_EQ(picture.format(), QImage::Format_BGR888);
    // The row stride comes from bytesPerLine, because QImage rows may be padded beyond width × 3.
    // The const_cast only satisfies the Mat constructor, since the clone below is the only thing
    // that reads the buffer.
    cv::Mat view(picture.height(), picture.width(), CV_8UC3, const_cast<uchar*>(picture.constBits()),
                 static_cast<size_t>(picture.bytesPerLine()));
    // The clone gives the result its own pixels, so it stays valid after the QImage is gone.
    return view.clone();
}

class FrameLoopTest : public CaptureWindowTest {
protected:
    // A failed assertion here returns only from this helper, so the calling test goes on and
    // reports its own failures.
    void StartSmallCamera(int format = 0)
    {
        CreateCaptureWindow();
        Choose(0, format); // 0: 160 x 120 MJPG, 1: 48 x 32 RGB24
        form->Action_StartExecute(Widget<QPushButton>(*form, "btnStart"));
        ASSERT_TRUE(Part<CaptureController>(*form).Capture());
    }
    // The unoriented frame the camera sent, rebuilt from its frame number.
    static cv::Mat CameraFrame(const cv::Mat& shown)
    {
        cv::Mat frame;
        // The frame number is read at (0, 0) of the shown frame, which may already be flipped. The
        // rebuilt frame is the unflipped pattern of that same frame, so each case's expectation
        // matches whichever frame the tick happened to bring.
        simulated::FillTestPattern(frame, shown.size(), shown.at<cv::Vec3b>(0, 0)[2]);
        return frame;
    }
};

TEST_F(FrameLoopTest, EveryOrientationAndFilterMatchesOpenCV)
{
    StartSmallCamera(1); // raw frames, which the pattern rebuilds exactly
    TForm1& window = *form;
    // cv::flip code 1 mirrors left to right, 0 turns the picture upside down, and -1 does both,
    // which is the 180° turn.
    const auto flipped = [](int code) {
        return [code](const cv::Mat& frame) {
            cv::Mat out;
            cv::flip(frame, out, code);
            return out;
        };
    };
    // Clones, so a reference never shares pixels with the window's frame.
    const auto unchanged = [](const cv::Mat& frame) { return frame.clone(); };
    // orient is what the loop's stored frame must equal. show is applied to that oriented frame to
    // give the painted picture, so every filter is checked as running after the orientation.
    struct Case {
        QAction* orientation;
        QAction* filter;
        Reference orient;
        Reference show;
    };
    // The last case pairs Mirror with Binarization, so the order of orientation first and filter
    // second is tested on a frame that is not symmetric.
    const Case cases[] = {
        {Widget<QAction>(window, "Normal1"), Widget<QAction>(window, "NormalColor1"), unchanged, unchanged},
        {Widget<QAction>(window, "Mirror1"), Widget<QAction>(window, "NormalColor1"), flipped(1), unchanged},
        {Widget<QAction>(window, "Upsidedown1"), Widget<QAction>(window, "NormalColor1"), flipped(0), unchanged},
        {Widget<QAction>(window, "Rotate180"), Widget<QAction>(window, "NormalColor1"), flipped(-1), unchanged},
        {Widget<QAction>(window, "Normal1"), Widget<QAction>(window, "GaussianBlur1"), unchanged,
         [](const cv::Mat& frame) {
             cv::Mat out;
             // A 99 × 99 kernel is larger than the 48 × 32 frame, so the replicated border decides
             // much of the result. Sigma 0 makes OpenCV derive sigma from the kernel size.
             cv::GaussianBlur(frame, out, cv::Size(99, 99), 0, 0, cv::BORDER_REPLICATE);
             return out;
         }},
        {Widget<QAction>(window, "Normal1"), Widget<QAction>(window, "BilateralFilter1"), unchanged,
         [](const cv::Mat& frame) {
             cv::Mat out;
             // Neighbourhood diameter 9, with colour and space sigmas of 75.
             cv::bilateralFilter(frame, out, 9, 75, 75, cv::BORDER_REPLICATE);
             return out;
         }},
        {Widget<QAction>(window, "Normal1"), Widget<QAction>(window, "Binarization1"), unchanged,
         [](const cv::Mat& frame) {
             return GreyFilter(frame, [](const cv::Mat& grey, cv::Mat& out) {
                 // Grey values above 128 become 255; all others become 0.
                 cv::threshold(grey, out, 128, 255, cv::THRESH_BINARY);
             });
         }},
        {Widget<QAction>(window, "Normal1"), Widget<QAction>(window, "EdgeEnhancements1"), unchanged,
         [](const cv::Mat& frame) {
             // Canny with hysteresis thresholds 50 and 150 and a 3 × 3 Sobel aperture. Its
             // single-channel edge map is widened back to BGR by GreyFilter.
             return GreyFilter(frame, [](const cv::Mat& grey, cv::Mat& out) { cv::Canny(grey, out, 50, 150, 3); });
         }},
        {Widget<QAction>(window, "Normal1"), Widget<QAction>(window, "EdgeEnhancement1"), unchanged,
         [](const cv::Mat& frame) {
             return GreyFilter(frame, [](const cv::Mat& grey, cv::Mat& out) {
                 // Each pixel is compared with the Gaussian-weighted mean of its 11 × 11
                 // neighbourhood minus 2. The output is inverted, so pixels below that local level
                 // become 255.
                 cv::adaptiveThreshold(grey, out, 255, cv::ADAPTIVE_THRESH_GAUSSIAN_C, cv::THRESH_BINARY_INV, 11, 2);
             });
         }},
        {Widget<QAction>(window, "Mirror1"), Widget<QAction>(window, "Binarization1"), flipped(1),
         [](const cv::Mat& frame) {
             return GreyFilter(frame, [](const cv::Mat& grey, cv::Mat& out) {
                 cv::threshold(grey, out, 128, 255, cv::THRESH_BINARY);
             });
         }},
    };
    for (const Case& c : cases) {
        const std::string name = (c.orientation->text() + " + " + c.filter->text()).toStdString();
        // Both items are triggered before the tick, so each case starts from its own pair of modes
        // whatever the previous case left.
        c.orientation->trigger();
        c.filter->trigger();
        FrameTick();
        const cv::Mat oriented = c.orient(CameraFrame(Part<FrameLoop>(window).Frame()));
        EXPECT_TRUE(SameImage(Part<FrameLoop>(window).Frame(), oriented))
            << name << ": the frame itself is oriented, not filtered";
        const cv::Mat expected = c.show(oriented);
        EXPECT_TRUE(SameImage(PictureAsMat(Widget<TViewImage>(window, "image1")->Picture()), expected)) << name;
        EXPECT_EQ(Widget<TViewImage>(window, "image1")->size(), QSize(48, 32)) << name;
    }
    // No orientation or filter change writes a log line, and none of these cases raised a
    // processing error.
    EXPECT_EQ(LoggedMessages(), QStringList{QStringLiteral("System: USB Monitoring registered.")})
        << "nothing but the creation's own line";
}

// Orientation items store the cv::flip code as FlipMode, check themselves and become the Image2
// menu's default item. Filter items only set FilterMode and their check.
TEST_F(FrameLoopTest, MenuItemsSetTheModesAndTheBoldDefault)
{
    CreateCaptureWindow();
    TForm1& window = *form;
    Widget<QAction>(window, "Rotate180")->trigger();
    EXPECT_EQ(Part<FrameLoop>(window).FlipMode(), -1);
    EXPECT_TRUE(Widget<QAction>(window, "Rotate180")->isChecked());
    EXPECT_FALSE(Widget<QAction>(window, "Normal1")->isChecked());
    EXPECT_EQ(Widget<QMenu>(window, "Image2")->defaultAction(), Widget<QAction>(window, "Rotate180"));
    // The handler goes by its sender, not by its own name: Normal1Click sent from Upsidedown1
    // selects upside down, which is code 0.
    window.Normal1Click(Widget<QAction>(window, "Upsidedown1"));
    EXPECT_EQ(Part<FrameLoop>(window).FlipMode(), 0);
    EXPECT_TRUE(Widget<QAction>(window, "Upsidedown1")->isChecked());
    EXPECT_EQ(Widget<QMenu>(window, "Image2")->defaultAction(), Widget<QAction>(window, "Upsidedown1"));

    Widget<QAction>(window, "EdgeEnhancement1")->trigger();
    EXPECT_EQ(Part<FrameLoop>(window).FilterMode(), 5);
    EXPECT_TRUE(Widget<QAction>(window, "EdgeEnhancement1")->isChecked());
    EXPECT_EQ(Widget<QMenu>(window, "Image2")->defaultAction(), Widget<QAction>(window, "Upsidedown1"))
        << "filters leave the default alone";
    // A sender that is not a QAction makes the handler throw std::bad_cast before anything
    // changes, so the filter stays at 5.
    EXPECT_THROW(window.NormalColor1Click(Widget<QPushButton>(window, "btnStart")), std::bad_cast)
        << "only menu items choose filters";
    EXPECT_EQ(Part<FrameLoop>(window).FilterMode(), 5);
}

TEST_F(FrameLoopTest, ARemovedCameraEndsTheLoopWithAWhitePicture)
{
    StartSmallCamera();
    TForm1& window = *form;
    FrameTick();
    const QStringList log = LogLines();
    // The list now lacks Small Cam, so its stream ends.
    WriteCameras(R"({"cameras": [{"name": "Other Cam", "formats": []}]})");
    // The number of ticks is capped at 100, so if the timer never stops, the expectations below
    // fail instead of looping forever.
    for (int i = 0; i < 100 && Widget<QTimer>(window, "Timer1")->isActive(); ++i)
        FrameTick();
    EXPECT_FALSE(Widget<QTimer>(window, "Timer1")->isActive());
    EXPECT_TRUE(Part<FrameLoop>(window).Frame().empty());
    // The capture stops as by the Stop button (the device is released at once), with one line.
    EXPECT_FALSE(Part<CaptureController>(window).Capture());
    EXPECT_FALSE(Part<FrameLoop>(window).Worker());
    EXPECT_TRUE(Widget<QPushButton>(window, "btnStart")->isEnabled());
    EXPECT_FALSE(Widget<QPushButton>(window, "btnStop")->isEnabled());
    EXPECT_EQ(Widget<TStatusBar>(window, "StatusBar1")->PanelText(1), QString()) << "no number once the stream ended";
    // 160 × 120 is the size of format 0, so the white picture keeps the last frame's size.
    QImage white(160, 120, QImage::Format_BGR888);
    white.fill(Qt::white);
    EXPECT_EQ(Widget<TViewImage>(window, "image1")->Picture(), white);
    const QStringList after = LogLines();
    // Exactly one line is added, and every earlier line is left unchanged.
    ASSERT_EQ(after.size(), log.size() + 1);
    EXPECT_EQ(after.mid(0, log.size()), log);
    EXPECT_TRUE(after.last().endsWith(QStringLiteral("Camera: Small Cam: disconnected (No such device)")))
        << after.last().toStdString();
}

TEST_F(FrameLoopTest, ATickWithoutAStreamBehavesAsOneWithoutAFrame)
{
    StartSmallCamera();
    TForm1& window = *form;
    FrameTick();
    window.btnStopClick(Widget<QPushButton>(window, "btnStop"));
    // A stale value, so the tick is seen to clear it.
    Widget<TStatusBar>(window, "StatusBar1")->SetPanelText(1, QStringLiteral("5.0mS")); // a mean shown earlier
    Widget<QTimer>(window, "Timer1")->start();                                          // as after the save dialog
    // With the stream gone, the tick stops the timer and empties the interval panel, as a tick
    // that brings no frame does.
    window.Timer1Timer();
    EXPECT_FALSE(Widget<QTimer>(window, "Timer1")->isActive());
    EXPECT_EQ(Widget<TStatusBar>(window, "StatusBar1")->PanelText(1), QString()) << "no interval without frames";
    EXPECT_EQ(Widget<TViewImage>(window, "image1")->Picture().pixelColor(80, 60), QColor(Qt::white));

    // Before any frame there is no picture to paint (a first run: no session to restore).
    QDir(dir.filePath(QStringLiteral("config"))).removeRecursively();
    CreateCaptureWindow();
    Widget<QTimer>(*form, "Timer1")->start();
    form->Timer1Timer();
    EXPECT_FALSE(Widget<QTimer>(*form, "Timer1")->isActive());
    EXPECT_TRUE(Widget<TViewImage>(*form, "image1")->Picture().isNull());
}

TEST_F(FrameLoopTest, MeanIntervalAfter101FramesNotCountingTicksWithoutOne)
{
    CreateCaptureWindow();
    TForm1& window = *form;
    // An optional leading space, digits, one decimal and "mS", for example "5.0mS".
    const QRegularExpression meanText(QStringLiteral("^ ?\\d+\\.\\dmS$"));
    const cv::Mat frame(4, 4, CV_8UC3, cv::Scalar::all(9));
    ScriptedStream* stream = &InstallScriptedStream();
    // Every second tick brings no frame. These ticks must neither count as intervals nor reset the
    // count.
    for (int i = 0; i < 60; ++i) {
        stream->script.push_back(Result::NoNewFrame);
        stream->script.push_back(frame.clone());
    }
    // 120 ticks use up the script exactly: 60 frames, which make 59 intervals.
    for (int i = 0; i < 120; ++i)
        Tick();
    EXPECT_EQ(Widget<TStatusBar>(window, "StatusBar1")->PanelText(1), QString()) << "60 frames so far";

    // A stream that ended neither counts nor resets the count, and leaves no number.
    stream->script.push_back(Result::Ended);
    Tick();
    EXPECT_EQ(Widget<TStatusBar>(window, "StatusBar1")->PanelText(1), QString());

    // Counted from the first frame: 59 intervals so far.
    stream = &InstallScriptedStream();
    for (int i = 0; i < 42; ++i)
        stream->script.push_back(frame.clone());
    for (int i = 0; i < 41; ++i)
        Tick();
    EXPECT_EQ(Widget<TStatusBar>(window, "StatusBar1")->PanelText(1), QString()) << "100 intervals";
    Tick();
    EXPECT_TRUE(meanText.match(Widget<TStatusBar>(window, "StatusBar1")->PanelText(1)).hasMatch())
        << Widget<TStatusBar>(window, "StatusBar1")->PanelText(1).toStdString();
    const QString rate = Widget<QLabel>(window, "StatusBar1FrameRate")->text();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d fps$")).match(rate).hasMatch()) << rate.toStdString();

    // Cleared, so the next check sees whether a number is written again rather than one left from
    // before.
    Widget<TStatusBar>(window, "StatusBar1")->SetPanelText(1, QString());
    for (int i = 0; i < 100; ++i)
        stream->script.push_back(frame.clone());
    for (int i = 0; i < 100; ++i)
        Tick();
    // After a mean is shown, 100 further frames leave the panel empty, and the 101st shows it
    // again.
    EXPECT_EQ(Widget<TStatusBar>(window, "StatusBar1")->PanelText(1), QString()) << "counting starts anew";
    stream->script.push_back(frame.clone());
    Tick();
    EXPECT_TRUE(meanText.match(Widget<TStatusBar>(window, "StatusBar1")->PanelText(1)).hasMatch());
    EXPECT_TRUE(Widget<QTimer>(window, "Timer1")->isActive());
}

TEST_F(FrameLoopTest, ViewIsSizedToTheFrameTimesTheZoom)
{
    CreateCaptureWindow();
    TForm1& window = *form;
    ScriptedStream& stream = InstallScriptedStream();
    // Sizes are rounded half to even. For example, 1366 × 0.1 = 136.6 gives 137, 768 × 0.1 = 76.8
    // gives 77, and 5 × 0.5 = 2.5 and 3 × 0.5 = 1.5 both give 2.
    const std::tuple<cv::Size, double, QSize> cases[] = {
        {{640, 480}, 10.0, {6400, 4800}},
        {{1366, 768}, 0.1, {137, 77}},
        {{1366, 768}, 1.0, {1366, 768}},
        {{1366, 700}, 1.0, {1366, 700}}, // only the height changed
        {{5, 3}, 0.5, {2, 2}},           // 2.5 and 1.5: halves go to even
    };
    for (const auto& [size, zoom, expected] : cases) {
        // The zoom is set before the frame arrives, so the size checked is the one the tick
        // computed for this frame.
        Part<ViewController>(window).SetZoomFactor(zoom);
        stream.script.push_back(cv::Mat(size, CV_8UC3, cv::Scalar(1, 2, 3)));
        Tick();
        EXPECT_EQ(Widget<TViewImage>(window, "image1")->size(), expected)
            << size.width << "x" << size.height << " * " << zoom;
        EXPECT_EQ(Widget<TViewImage>(window, "image1")->Picture().size(), QSize(size.width, size.height))
            << "the picture keeps the frame's size";
    }
}

TEST_F(FrameLoopTest, AnOpenCVErrorIsLoggedOnceAndTheLoopGoesOn)
{
    CreateCaptureWindow();
    TForm1& window = *form;
    Widget<QAction>(window, "Binarization1")->trigger();
    ScriptedStream& stream = InstallScriptedStream();
    // Binarization's colour-to-grey conversion rejects two channels, so each of these frames
    // raises an OpenCV error whose message is logged.
    const cv::Mat twoChannels(8, 8, CV_8UC2, cv::Scalar::all(1)); // no colour conversion accepts it
    for (int i = 0; i < 3; ++i)
        stream.script.push_back(twoChannels.clone());
    for (int i = 0; i < 3; ++i)
        Tick();
    QStringList errors = LoggedMessages().filter(QStringLiteral("Frame processing error: "));
    ASSERT_EQ(errors.size(), 1) << "logged once, not once a tick";
    EXPECT_EQ(errors.first(), QStringLiteral("Frame processing error: Invalid number of channels in input image: "
                                             "'VScn::contains(scn)' where 'scn' is 2"));
    EXPECT_TRUE(Widget<QTimer>(window, "Timer1")->isActive());

    // Grey 200 is above the 128 threshold, so a white pixel shows that the filter ran again after
    // the run of errors.
    stream.script.push_back(cv::Mat(8, 8, CV_8UC3, cv::Scalar::all(200)));
    Tick();
    EXPECT_EQ(Widget<TViewImage>(window, "image1")->Picture().pixelColor(0, 0), QColor(255, 255, 255))
        << "the next good frame is shown";
    // A good frame in between ends a run of errors, so this failure is logged again.
    stream.script.push_back(twoChannels.clone());
    Tick();
    EXPECT_EQ(LoggedMessages().filter(QStringLiteral("Frame processing error: ")).size(), 2)
        << "a new run of errors is reported again";
}

} // namespace
} // namespace lensorva::test
