// SPDX-License-Identifier: GPL-3.0-or-later
// The window on a camera that sends MJPG: frames are decoded straight into the shown
// picture (smaller when the view is zoomed out), while the frame that is saved,
// copied and read out stays the camera's whole frame, as the JPEG decoder gives it.
#include "camera/capture_controller.h"
#include "camera/format_list_box.h"
#include "platform/v4l2/v4l2_backend.h"
#include "processing/frame_loop.h"
#include "processing/frame_worker.h"
#include "support/fake_v4l2.h"
#include "support/image_codec.h"
#include "support/pictures.h"
#include "support/window_fixture.h"
#include "support/window_parts.h"
#include "support/window_widgets.h"
#include "view/measurements_controller.h"
#include "view/pixel_readout.h"
#include "view/view_controller.h"
#include "view/view_image.h"

#include <QPushButton>
#include <linux/videodev2.h>
#include <opencv2/imgproc.hpp>

namespace lensorva::test {
namespace {

constexpr const char* kNode = "/dev/video0";
const cv::Size kSize(320, 240);

cv::Mat Scene(int seed)
{
    cv::Mat picture(kSize, CV_8UC3);
    cv::theRNG().state = static_cast<uint64_t>(seed);
    cv::randu(picture, 0, 256);
    cv::GaussianBlur(picture, picture, {5, 5}, 1.5);
    cv::circle(picture, {100 + seed, 120}, 50, {20, 30, 230}, cv::FILLED);
    return picture;
}

cv::Mat BitmapPixels(const QImage& bitmap)
{
    return cv::Mat(bitmap.height(), bitmap.width(), CV_8UC3, const_cast<uchar*>(bitmap.constBits()),
                   static_cast<size_t>(bitmap.bytesPerLine()));
}

class DecodedViewTest : public WindowTest {
protected:
    void SetUp() override
    {
        kernel = std::make_shared<FakeV4l2>();
        FakeV4l2::FrameSize size;
        size.width = kSize.width;
        size.height = kSize.height;
        kernel->Add(kNode, FakeV4l2::CaptureNode("Webcam", {{V4L2_PIX_FMT_MJPEG, {size}}}));
        CreateWindowOn(std::make_shared<v4l2::Backend>(kernel));
        Widget<TFormatListBox>(*form, "lbDetail")->SetItemIndex(0);
        form->Action_StartExecute(Widget<QPushButton>(*form, "btnStart"));
        ASSERT_TRUE(Part<CaptureController>(*form).Capture());
        ASSERT_TRUE(kernel->WaitUntilQueued(kNode, 4));
    }
    // The camera sends `picture`; the window shows it. Returns what the JPEG decoder
    // of the bytes gives.
    cv::Mat Show(const cv::Mat& picture)
    {
        const std::vector<uint8_t> bytes = Jpeg(picture);
        EXPECT_TRUE(kernel->DeliverFrame(kNode, bytes));
        FrameLoop& frames = Part<FrameLoop>(*form);
        EXPECT_TRUE(frames.Worker() && frames.Worker()->WaitForFinished(std::chrono::seconds(5)));
        form->Timer1Timer();
        return test::DecodeImage(bytes);
    }
    // The view's zoom as the wheel would leave it; frames decoded from now on follow it.
    void Zoom(double zoom)
    {
        Part<ViewController>(*form).SetZoomFactor(zoom);
        form->Timer1Timer();
    }

    std::shared_ptr<FakeV4l2> kernel;
};

TEST_F(DecodedViewTest, TheShownFrameIsTheDecodersWholeFrameAtEveryZoomAndOrientation)
{
    struct Case {
        double zoom;
        Orientation flipMode;
        QSize picture; // the display picture the view paints
    };
    const Case cases[] = {
        {1.0, FlipNone, {320, 240}},     {0.5, FlipNone, {160, 120}},       {0.5, FlipMirror, {160, 120}},
        {0.25, FlipRotate180, {80, 60}}, {1.0, FlipUpsideDown, {320, 240}}, {0.125, FlipUpsideDown, {40, 30}},
    };
    TViewImage& view = Part<TViewImage>(*form);
    FrameLoop& frames = Part<FrameLoop>(*form);
    int seed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("zoom " + std::to_string(c.zoom) + " flip " + std::to_string(c.flipMode));
        frames.SetFlipMode(c.flipMode);
        Zoom(c.zoom);
        cv::Mat expected = Show(Scene(++seed));
        OrientInPlace(expected, c.flipMode);

        EXPECT_EQ(view.DisplayPicture().size(), c.picture);
        EXPECT_EQ(view.size(), c.picture) << "the view is the frame at the zoom";
        EXPECT_EQ(view.FrameSize(), QSize(kSize.width, kSize.height));
        // What the socket saves and copies: the whole oriented frame, to the bit.
        EXPECT_EQ(Difference(frames.Frame(), expected), 0);
        // What the operator saves and copies: the same.
        const QImage& bitmap = view.Picture();
        ASSERT_EQ(bitmap.format(), QImage::Format_BGR888);
        EXPECT_EQ(Difference(BitmapPixels(bitmap), expected), 0);
        // The read-out names the frame's pixel under the mouse.
        int x = -1, y = -1;
        ASSERT_TRUE(ImagePointToPixel(&view, c.picture.width() / 4, c.picture.height() / 2, x, y));
        EXPECT_EQ(x, 80);
        EXPECT_EQ(y, 120);
    }
}

TEST_F(DecodedViewTest, AStoppedCaptureLeavesAWhitePictureOfTheFramesSize)
{
    Zoom(0.5);
    Show(Scene(1));
    ASSERT_EQ(Part<TViewImage>(*form).DisplayPicture().size(), QSize(160, 120));
    form->btnStopClick();
    form->Timer1Timer();
    const QImage& bitmap = Part<TViewImage>(*form).Picture();
    ASSERT_EQ(bitmap.size(), QSize(kSize.width, kSize.height)) << "saved at the frame's size, as before";
    EXPECT_EQ(cv::countNonZero(BitmapPixels(bitmap).reshape(1) != 255), 0) << "white";
}

TEST_F(DecodedViewTest, AFrameDueForMeasurementIsDecodedWholeWhileTheOthersStaySmall)
{
    MeasurementsController& measurements = Part<MeasurementsController>(*form);
    Zoom(0.25);
    const uint64_t ticket = measurements.RequestMeasurement();
    const cv::Mat whole = Show(Scene(1));
    const std::optional<FrameMeasurement> measured = measurements.MeasurementFor(ticket);
    ASSERT_TRUE(measured);
    EXPECT_EQ(measured->width, kSize.width) << "a measurement is of the frame's own resolution";
    EXPECT_EQ(measured->height, kSize.height);
    cv::Mat grey;
    cv::cvtColor(whole, grey, cv::COLOR_BGR2GRAY);
    EXPECT_NEAR(measured->mean, cv::mean(grey)[0], 1e-9) << "of the exact whole decode";

    Show(Scene(2));
    EXPECT_EQ(Part<TViewImage>(*form).DisplayPicture().size(), QSize(80, 60)) << "nothing due: decoded small again";
}

} // namespace
} // namespace lensorva::test
