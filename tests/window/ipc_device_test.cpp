// SPDX-License-Identifier: GPL-3.0-or-later
// The handler's effects on the controls and the capture of a simulated camera.
#include "camera/capture_controller.h"
#include "camera/format_list_box.h"
#include "processing/frame_loop.h"
#include "support/image_codec.h"
#include "support/ipc_window.h"
#include "support/test_support.h"
#include "support/window_parts.h"
#include "support/window_widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QSlider>
#include <opencv2/core.hpp>

namespace lensorva::test {
namespace {

// The status that ends every request that runs to its end.
const QString kUpdated = QStringLiteral("OK: Parameters updated");

// Fast, small frames; brightness -64..64, white balance with an auto mode, and all seven
// camera controls (exposure with an auto mode).
const char* const kCamera = R"({"cameras": [
  {"name": "Brio", "fps": 200,
   "formats": [{"width": 160, "height": 120, "fourcc": "MJPG"}, {"width": 48, "height": 32, "fourcc": "RGB24"},
               {"width": 48, "height": 30, "fourcc": "YUY2"}],
   "video_proc_amp": {"Brightness": {"min": -64, "max": 64, "step": 1, "default": 0, "caps": 2},
                      "WhiteBalance": {"min": 2800, "max": 6500, "step": 10, "default": 4600, "caps": 3}},
   "camera_control": {"Pan": {"min": -10, "max": 10, "step": 1, "default": 0, "caps": 2},
                      "Tilt": {"min": -10, "max": 10, "step": 1, "default": 0, "caps": 2},
                      "Roll": {"min": -10, "max": 10, "step": 1, "default": 0, "caps": 2},
                      "Zoom": {"min": 1, "max": 10, "step": 1, "default": 1, "caps": 2},
                      "Exposure": {"min": -11, "max": 10, "step": 1, "default": -6, "caps": 3},
                      "Iris": {"min": 0, "max": 10, "step": 1, "default": 2, "caps": 2},
                      "Focus": {"min": 0, "max": 255, "step": 1, "default": 0, "caps": 3}}}
], "trace": "TRACE"})";

class IpcDeviceTest : public IpcWindowTest {
protected:
    // The cameras are traced, so each value written to the camera appears as a line that TakeTrace
    // returns.
    void SetUp() override
    {
        WriteTracedCameras(kCamera);
        TForm1Options options = DefaultOptions();
        // Any message the window would show is collected here; the last test expects none.
        options.ShowMessage = [this](const QString& text) { messages << text; };
        CreateWindow(options);
        // Taking the trace once here drains the writes made while the window started, so each test
        // sees only the lines its own requests cause.
        TakeTrace();
    }

    QStringList messages;
};

TEST_F(IpcDeviceTest, AValueIsWrittenThenClampedByItsSlider)
{
    const int mark = MarkLog();
    EXPECT_EQ(Statuses(R"({"Brightness": 120})"), QStringList{kUpdated});
    // 120 is above Brightness's maximum of 64, so the slider keeps 64.
    EXPECT_EQ(VideoProcAmpSlider(*form, 0)->value(), 64);
    EXPECT_EQ(TakeTrace(), QStringList{"Brio\tVideoProcAmp\t0\t64\t2"}) << "clamped before it reaches the camera, once";
    // The log keeps the requested 120; only the value written to the camera is clamped.
    EXPECT_TRUE(LinesSince(mark).contains(QStringLiteral("setting video: VideoProcAmp_Brightness = 120")));

    EXPECT_EQ(Statuses(R"({"brightness": 5, "Brightness": "$A"})"), QStringList{kUpdated});
    // "$A" is read as hexadecimal 10, and the lower-case key before it sets nothing.
    EXPECT_EQ(VideoProcAmpSlider(*form, 0)->value(), 10) << "lower-case matches nothing; hexadecimal is read";
    EXPECT_EQ(TakeTrace(), QStringList{"Brio\tVideoProcAmp\t0\t10\t2"});
}

TEST_F(IpcDeviceTest, AFragmentSetsEveryControlItNames)
{
    const int mark = MarkLog();
    // "CameraControl_" is a part of all seven control names, so each of them is set to 5.
    EXPECT_EQ(Statuses(R"({"CameraControl_": 5})"), QStringList{kUpdated});
    const QStringList trace = TakeTrace();
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(CameraControlSlider(*form, i)->value(), 5) << i;
        EXPECT_TRUE(trace.contains(QStringLiteral("Brio\tCameraControl\t%1\t5\t2").arg(i))) << i;
    }
    EXPECT_EQ(LinesSince(mark).filter(QStringLiteral("setting camera: ")).size(), 7);
    // The first control written is Pan, and its name is right-aligned as in the listing.
    EXPECT_EQ(LinesSince(mark).filter(QStringLiteral("setting camera: ")).first(),
              QStringLiteral("setting camera:    CameraControl_Pan = 5"));
}

TEST_F(IpcDeviceTest, AutoModeNeedsExactlyTrue)
{
    QSlider* exposure = CameraControlSlider(*form, 4);
    QCheckBox* exposureAuto = CameraControlBox(*form, 4);
    // The slider position is kept, because switching the auto mode writes the current position
    // again.
    const int position = exposure->value();

    // The "auto_" prefix is matched without regard to case, and both the string "true" and the
    // boolean true switch the mode on.
    EXPECT_EQ(Statuses(R"({"AUTO_Exposure": "true", "auto_WhiteBalance": true})"), QStringList{kUpdated});
    EXPECT_TRUE(exposureAuto->isChecked());
    // Box 7 of the video group is the WhiteBalance box, the one this request switched on.
    EXPECT_TRUE(VideoProcAmpBox(*form, 7)->isChecked());
    QStringList trace = TakeTrace();
    EXPECT_EQ(trace.filter(QStringLiteral("\tCameraControl\t4\t")).last(),
              QStringLiteral("Brio\tCameraControl\t4\t%1\t1").arg(position));
    EXPECT_EQ(trace.filter(QStringLiteral("\tVideoProcAmp\t7\t")).last(),
              QStringLiteral("Brio\tVideoProcAmp\t7\t%1\t1").arg(VideoProcAmpSlider(*form, 7)->value()));

    const int mark = MarkLog();
    // "TRUE" is not exactly "true", so it switches the exposure auto mode off again.
    EXPECT_EQ(Statuses(R"({"auto_Exposure": "TRUE"})"), QStringList{kUpdated});
    EXPECT_FALSE(exposureAuto->isChecked());
    EXPECT_EQ(TakeTrace().last(), QStringLiteral("Brio\tCameraControl\t4\t%1\t2").arg(position));
    // The three lines after the property pass show the auto pass and the exposure line with the
    // value as sent.
    EXPECT_EQ(LinesSince(mark).mid(3, 3), (QStringList{"process auto property", "process auto feature",
                                                       "setting camera auto: CameraControl_Exposure = TRUE"}));
}

TEST_F(IpcDeviceTest, ResetRestoresTheDefaults)
{
    ASSERT_EQ(Statuses(R"({"Brightness": 30, "Focus": 200})"), QStringList{kUpdated});
    // RESET_DEFAULT puts Brightness back to 0 and Focus back to 0, their catalogue defaults.
    EXPECT_EQ(Statuses(R"({"command": "RESET_DEFAULT"})"),
              (QStringList{"OK: Camera values reset to hardware defaults", kUpdated}));
    EXPECT_EQ(VideoProcAmpSlider(*form, 0)->value(), 0);
    EXPECT_EQ(CameraControlSlider(*form, 6)->value(), 0);
    EXPECT_TRUE(LoggedMessages().contains(QStringLiteral("System: All camera parameters reset to hardware defaults.")));
    // The key is matched without regard to case, but the command value is not.
    EXPECT_EQ(Statuses(R"({"command": "reset_default"})"),
              (QStringList{"Error: unknown command reset_default", kUpdated}))
        << "the value's case counts";
}

TEST_F(IpcDeviceTest, ResolutionRestartsTheCaptureBeforeAnythingElse)
{
    // The resolution is taken before the failing Brightness, so the second format is selected and
    // the capture starts.
    EXPECT_EQ(Statuses(R"({"Brightness": "bad", "Resolution": "48x32"})"),
              QStringList{"Exception: 'bad' is not a valid integer value"});
    EXPECT_EQ(Widget<TFormatListBox>(*form, "lbDetail")->ItemIndex(), 1);
    ASSERT_TRUE(Part<CaptureController>(*form).Capture()) << "capture runs with the chosen format";

    // The delay lets frames arrive, so the save fails for lack of a folder and not for lack of a
    // frame.
    EXPECT_EQ(Statuses(R"({"Resolution": "48x30", "delay_seconds": 0.3, "save file": true})"),
              QStringList{"Exception: Unable to create directory"})
        << "with frames arriving, a save before any save_path has no folder";
    EXPECT_EQ(Widget<TFormatListBox>(*form, "lbDetail")->ItemIndex(), 2);

    const QString path = dir.filePath(QStringLiteral("shots/first.png"));
    EXPECT_EQ(Statuses(QStringLiteral(R"({"save_path": "%1", "save file": true})").arg(path).toStdString()),
              (QStringList{"OK: Batch process completed", kUpdated}));
    // The saved picture has the size of the second format chosen, 48×30, and is not mirrored.
    EXPECT_TRUE(ShowsPattern(test::ReadImage(path), 48, 30, false));
}

TEST_F(IpcDeviceTest, FramesKeepComingDuringADelayAndSavesAreMirroredWithTheView)
{
    ASSERT_EQ(Statuses(R"({"Resolution": "160x120", "delay_seconds": 0.2})"), QStringList{kUpdated});
    ASSERT_FALSE(Part<FrameLoop>(*form).Frame().empty());
    // The red channel of the top-left pixel is kept so that a later frame can be told apart from
    // this one.
    const uchar before = Part<FrameLoop>(*form).Frame().at<cv::Vec3b>(0, 0)[2];
    ASSERT_EQ(Statuses(R"({"delay_seconds": 0.2})"), QStringList{kUpdated});
    EXPECT_NE(Part<FrameLoop>(*form).Frame().at<cv::Vec3b>(0, 0)[2], before)
        << "new frames arrived while the client waited";

    // Turning mirroring on for the view also mirrors the saved pictures, as the checks below
    // expect.
    Widget<QAction>(*form, "Mirror1")->trigger();
    const QString first = dir.filePath(QStringLiteral("mirrored/a.png"));
    const QString second = dir.filePath(QStringLiteral("mirrored/b.bmp"));
    EXPECT_EQ(Statuses(QStringLiteral(R"({"delay_seconds": 0.1, "save_path": "%1", "save file": true,)"
                                      R"( "delay_seconds": 0.05, "save_path": "%2", "save file": "True"})")
                           .arg(first, second)
                           .toStdString()),
              (QStringList{"OK: Batch process completed", "OK: Batch process completed", kUpdated}));
    // The camera sends MJPG: the pictures are its JPEG pictures as decoded.
    EXPECT_TRUE(ShowsJpegPattern(test::ReadImage(first), 160, 120, true));
    EXPECT_TRUE(ShowsJpegPattern(test::ReadImage(second), 160, 120, true));
    EXPECT_TRUE(messages.isEmpty());
}

} // namespace
} // namespace lensorva::test
