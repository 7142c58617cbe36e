// SPDX-License-Identifier: GPL-3.0-or-later
// FOCUS_SWEEP on a camera that hands each frame over one frame period after it took it,
// as a webcam does (the sensor exposes the next frame while the last one travels): the
// first frame to arrive after a Focus write was taken before it, so a sweep that
// measured it would credit each position with the previous one's sharpness.
#include "camera/capture_controller.h"
#include "camera/format_list_box.h"
#include "platform/v4l2/v4l2_backend.h"
#include "support/fake_v4l2.h"
#include "support/image_codec.h"
#include "support/ipc_window.h"
#include "support/pictures.h"
#include "support/window_parts.h"
#include "support/window_widgets.h"

#include <QPushButton>
#include <QSlider>
#include <linux/videodev2.h>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <stop_token>
#include <thread>

namespace lensorva::test {
namespace {

constexpr const char* kNode = "/dev/video0";
constexpr int kBestFocus = 123;
// Slow enough that the window has long answered a frame before the next one comes.
constexpr std::chrono::milliseconds kFramePeriod(100);

// The camera's picture at a Focus value: a fine texture blurred by the distance from
// the best focus, as JPEG.
std::vector<uint8_t> focusJpeg(int focus)
{
    cv::Mat picture(120, 160, CV_8UC3);
    cv::RNG texture(7);
    texture.fill(picture, cv::RNG::UNIFORM, 0, 256);
    const int radius = std::min(std::abs(focus - kBestFocus), 100);
    if (radius > 0)
        cv::blur(picture, picture, cv::Size(2 * radius + 1, 2 * radius + 1));
    return Jpeg(picture);
}

double sharpnessAt(int focus)
{
    return Measured(test::DecodeImage(focusJpeg(focus))).sharpness;
}

// Every period: hands over the frame taken one period ago, then takes the next one at
// the Focus the camera holds now.
class LaggingCamera {
public:
    explicit LaggingCamera(FakeV4l2& kernel) : kernel_(kernel), thread_([this](std::stop_token stop) { run(stop); }) { }

private:
    void run(std::stop_token stop)
    {
        std::vector<uint8_t> taken = take();
        auto next = std::chrono::steady_clock::now() + kFramePeriod;
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait_until(lock, stop, next, [] { return false; });
            if (stop.stop_requested())
                return;
            kernel_.DeliverFrame(kNode, taken); // lost when no buffer is queued, as a camera's would be
            taken = take();
            next += kFramePeriod;
        }
    }
    std::vector<uint8_t> take() { return focusJpeg(kernel_.controlValue(kNode, V4L2_CID_FOCUS_ABSOLUTE)); }

    FakeV4l2& kernel_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::jthread thread_; // last: stopped and joined before the rest goes
};

class FocusSweepTest : public IpcWindowTest {
protected:
    void SetUp() override
    {
        kernel = std::make_shared<FakeV4l2>();
        FakeV4l2::FrameSize size;
        size.width = 160;
        size.height = 120;
        FakeV4l2::Node node = FakeV4l2::CaptureNode("Webcam", {{V4L2_PIX_FMT_MJPEG, {size}}});
        node.controls.push_back(FakeV4l2::IntegerControl(V4L2_CID_FOCUS_ABSOLUTE, "Focus (absolute)", 0, 255, 1, 0));
        kernel->Add(kNode, node);
        CreateWindowOn(std::make_shared<v4l2::Backend>(kernel));
        Widget<TFormatListBox>(*form, "lbDetail")->SetItemIndex(0);
        form->Action_StartExecute(Widget<QPushButton>(*form, "btnStart"));
        ASSERT_TRUE(Part<CaptureController>(*form).Capture());
        ASSERT_TRUE(kernel->WaitUntilQueued(kNode, 4));
        camera = std::make_unique<LaggingCamera>(*kernel);
    }
    void TearDown() override { camera.reset(); }

    std::shared_ptr<FakeV4l2> kernel;
    std::unique_ptr<LaggingCamera> camera;
};

TEST_F(FocusSweepTest, EachPositionIsMeasuredOnAFrameTakenAfterItsWrite)
{
    // No settling time: only the rule of measuring a frame taken after the write keeps
    // the frame on its way at the write out of the sweep.
    const TJsonResponse response =
        Run(R"({"command": "FOCUS_SWEEP", "from": 0, "to": 240, "step": 40, "settle_ms": 0})");
    ASSERT_EQ(response.Values("Status"), (QStringList{"OK: Focus swept", "OK: Parameters updated"}));
    const TJsonValue sweep = JsonOf(response, "Sweep");
    ASSERT_EQ(sweep.items.size(), 7u);
    for (size_t i = 0; i < sweep.items.size(); ++i) {
        const int focus = static_cast<int>(40 * i);
        SCOPED_TRACE("Focus " + std::to_string(focus));
        EXPECT_EQ(Number(Member(sweep.items[i], "focus")), focus);
        EXPECT_DOUBLE_EQ(Number(Member(sweep.items[i], "sharpness")), sharpnessAt(focus))
            << "the sharpness of a frame taken at this position";
    }
    EXPECT_EQ(Number(JsonOf(response, "Best")), 120) << "a frame late would make it 160";
    EXPECT_EQ(kernel->controlValue(kNode, V4L2_CID_FOCUS_ABSOLUTE), 120);
    EXPECT_EQ(CameraControlSlider(*form, CameraControl_Focus)->value(), 120);
}

} // namespace
} // namespace lensorva::test
