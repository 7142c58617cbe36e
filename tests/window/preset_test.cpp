// SPDX-License-Identifier: GPL-3.0-or-later
// The one-click preset of the Image menu, on simulated cameras.
#include "camera/camera_combo_box.h"
#include "camera/capture_controller.h"
#include "camera/format_list_box.h"
#include "processing/frame_loop.h"
#include "support/test_support.h"
#include "support/window_fixture.h"
#include "support/window_parts.h"
#include "support/window_widgets.h"

#include <QAction>
#include <QSlider>
#include <gtest/gtest.h>

namespace lensorva::test {
namespace {

// Logged when the preset finds its camera; the tests append the chosen format index, 1 or -1.
const QString kBingo = QStringLiteral("Bingo Logitech Brio found !! resolution idx_r->");
// Logged when no camera's name matches, once per attempt.
const QString kOnlyBrio = QStringLiteral("Currently this feature only support Logitech Brio");

// Builds the simulated camera list. Index 0 is a camera with a single tiny format. Index 1 carries
// brioName, a 640x480 YUY2 format and, if brioHasFullHd, a 1920x1080 MJPG second format, plus a
// focus control ranging 0 to 255 in steps of 5 with default 0. The trace path is where control
// writes are recorded for TraceLines.
std::string Cameras(const std::string& brioName, const std::string& tracePath, bool brioHasFullHd = true)
{
    // Without the second format, the preset has no list entry at index 1 to choose, and the log
    // shows -1.
    const std::string brioFormats = brioHasFullHd ? R"([{"width": 640, "height": 480, "fourcc": "YUY2"},
                                                        {"width": 1920, "height": 1080, "fourcc": "MJPG"}])"
                                                  : R"([{"width": 640, "height": 480, "fourcc": "YUY2"}])";
    // The candidate camera comes second, so finding it means the camera combo box moves to index
    // 1.
    return R"({"cameras": [
      {"name": "HD Webcam C270", "fps": 200,
       "formats": [{"width": 32, "height": 24, "fourcc": "YUY2"}],
       "video_proc_amp": {"Brightness": {"min": -64, "max": 64, "step": 1, "default": 0, "caps": 2}}},
      {"name": ")" +
           brioName + R"(", "fps": 200, "formats": )" + brioFormats + R"(,
       "video_proc_amp": {"Brightness": {"min": -64, "max": 64, "step": 1, "default": 3, "caps": 2}},
       "camera_control": {"Focus": {"min": 0, "max": 255, "step": 5, "default": 0, "caps": 3}}}
    ], "trace": ")" +
           tracePath + R"("})";
}

class PresetTest : public WindowTest {
protected:
    // Routes pauses and message boxes into the fixture's lists, so the test neither sleeps nor
    // blocks and can count both.
    TForm1& Create(const std::string& brioName, bool brioHasFullHd = true)
    {
        WriteCameras(Cameras(brioName, tracePath, brioHasFullHd));
        TForm1Options options = DefaultOptions();
        options.Pause = [this](int ms) { pauses << ms; };
        options.ShowMessage = [this](const QString& text) { messages << text; };
        return CreateWindow(options);
    }
    // The operator picks the other camera and its format, which starts capture.
    void CaptureOtherCamera()
    {
        // Setting the index does not emit activated, which Qt sends only on user choice, so the
        // signal is emitted by hand to act as the operator.
        Widget<TCameraComboBox>(*form, "cbCamera")->setCurrentIndex(0);
        emit Widget<TCameraComboBox>(*form, "cbCamera")->activated(0);
        Widget<TFormatListBox>(*form, "lbDetail")->SetItemIndex(0);
        // The double click on the chosen format is what starts capture.
        form->lbDetailDblClick(Widget<TFormatListBox>(*form, "lbDetail"));
        ASSERT_TRUE(Part<CaptureController>(*form).Capture());
    }
    QStringList TraceLines() const
    {
        // SkipEmptyParts drops the empty piece after the file's final newline.
        return QString::fromStdString(ReadFile(tracePath)).split(u'\n', Qt::SkipEmptyParts);
    }
    // Counts whole-line matches, so a line is counted only if it is exactly the text.
    int LinesEqualTo(const QString& text) const { return static_cast<int>(LogLines().count(text)); }

    QList<int> pauses;
    QStringList messages;
};

TEST_F(PresetTest, OnSwitchesFromTheCapturingCameraToTheBrioMirroredWithFixedFocus)
{
    Create("Logitech Brio");
    CaptureOtherCamera();
    // Here the capture runs on camera 0, so the preset has to switch cameras.
    Widget<QAction>(*form, "N7")->trigger();
    EXPECT_TRUE(Widget<QAction>(*form, "N7")->isChecked());
    // Two pauses of 1000 ms go with the camera switch; the second run below adds none.
    EXPECT_EQ(pauses, (QList<int>{1000, 1000}));
    EXPECT_EQ(Widget<TCameraComboBox>(*form, "cbCamera")->currentIndex(), 1);
    ASSERT_TRUE(Part<CaptureController>(*form).Capture());
    // Index 1 is the 1920x1080 MJPG entry.
    EXPECT_EQ(Widget<TFormatListBox>(*form, "lbDetail")->ItemIndex(), 1);
    EXPECT_EQ(Part<FrameLoop>(*form).FlipMode(), 1);
    EXPECT_TRUE(Widget<QAction>(*form, "Mirror1")->isChecked());
    EXPECT_EQ(LogLines().last(), kBingo + QStringLiteral("1"));
    // 135 is a multiple of the control's step of 5 and lies inside its 0 to 255 range, so the
    // slider can show it exactly.
    EXPECT_EQ(CameraControlSlider(*form, 6)->value(), 135);
    // The focus went to the Brio in manual mode (flags 2), autofocus off.
    ASSERT_FALSE(TraceLines().isEmpty());
    EXPECT_EQ(TraceLines().last(), QStringLiteral("Logitech Brio\tCameraControl\t6\t135\t2"));
    EXPECT_TRUE(messages.isEmpty());

    // On again with the Brio selected: no pause, no restart; mirror, line and focus again.
    const ICaptureStream* stream = Part<CaptureController>(*form).Capture();
    const int traced = static_cast<int>(TraceLines().size());
    // Clearing the mirror makes the second run show that it sets it again.
    Part<FrameLoop>(*form).SetFlipMode(FlipNone);
    // The handler is called directly as a second way in, with the candidate camera already
    // capturing.
    form->Action_One_click_PimpleExecute(Widget<QAction>(*form, "Action_One_click_Pimple"));
    EXPECT_EQ(pauses.size(), 2);
    EXPECT_EQ(Part<CaptureController>(*form).Capture(), stream);
    EXPECT_EQ(Part<FrameLoop>(*form).FlipMode(), 1);
    EXPECT_EQ(LinesEqualTo(kBingo + QStringLiteral("1")), 2);
    // No new trace line, because the slider's value did not change.
    EXPECT_EQ(static_cast<int>(TraceLines().size()), traced); // the slider already stood at 135
}

TEST_F(PresetTest, CameraIsFoundOnlyByItsWholeNameIgnoringCase)
{
    const struct {
        const char* name;
        bool found;
    } cases[] = {{"LOGITECH brio", true}, {"Logitech Brio 4K", false}, {" Logitech Brio", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's lists outlive each window, so they are cleared for every case.
        pauses.clear();
        Create(c.name);
        Widget<QAction>(*form, "N7")->trigger();
        EXPECT_EQ(Widget<TCameraComboBox>(*form, "cbCamera")->currentIndex(), c.found ? 1 : 0);
        EXPECT_EQ(LinesEqualTo(kOnlyBrio), c.found ? 0 : 1);
        EXPECT_EQ(Part<FrameLoop>(*form).FlipMode(), c.found ? 1 : FlipNone);
        EXPECT_EQ(CameraControlSlider(*form, 6)->value() == 135, c.found);
        // The pauses come only with a camera switch, so a miss leaves none.
        EXPECT_EQ(pauses.size(), c.found ? 2 : 0);
    }
}

TEST_F(PresetTest, BrioWithoutTheFullHdFormatStillMirrorsAndFocuses)
{
    Create("Logitech Brio", false);
    Widget<QAction>(*form, "N7")->trigger();
    EXPECT_EQ(Widget<TCameraComboBox>(*form, "cbCamera")->currentIndex(), 1);
    // No format is selected, and the log line ends in -1, yet the mirror and the focus are still
    // applied.
    EXPECT_EQ(Widget<TFormatListBox>(*form, "lbDetail")->ItemIndex(), -1);
    EXPECT_EQ(LogLines().last(), kBingo + QStringLiteral("-1"));
    EXPECT_EQ(Part<FrameLoop>(*form).FlipMode(), 1);
    EXPECT_EQ(CameraControlSlider(*form, 6)->value(), 135);
}

TEST_F(PresetTest, OnWithoutABoundCameraChangesOnlyTheCheckMark)
{
    // No camera at all, so the preset has nothing to bind to.
    WriteCameras(R"({"cameras": []})");
    TForm1Options options = DefaultOptions();
    options.Pause = [this](int ms) { pauses << ms; };
    CreateWindow(options);
    const QStringList before = LogLines();
    Widget<QAction>(*form, "N7")->trigger();
    EXPECT_TRUE(Widget<QAction>(*form, "N7")->isChecked());
    // The log is unchanged, so not even kOnlyBrio is written.
    EXPECT_EQ(LogLines(), before);
    EXPECT_EQ(Part<FrameLoop>(*form).FlipMode(), FlipNone);
    EXPECT_TRUE(pauses.isEmpty());
}

TEST_F(PresetTest, OffReturnsToNormalViewWithoutFilterAndResetsTheControls)
{
    Create("Logitech Brio");
    Widget<QAction>(*form, "N7")->trigger();
    // A filter and a rotation are added so the switch-off can be seen to undo them.
    Widget<QAction>(*form, "GaussianBlur1")->trigger();
    Widget<QAction>(*form, "Rotate180")->trigger();
    ASSERT_EQ(Part<FrameLoop>(*form).FilterMode(), 1);
    // Rotate180 shows as flip mode -1, unlike the mirror's 1.
    ASSERT_EQ(Part<FrameLoop>(*form).FlipMode(), -1);
    Widget<QAction>(*form, "N7")->trigger();
    EXPECT_FALSE(Widget<QAction>(*form, "N7")->isChecked());
    EXPECT_EQ(Part<FrameLoop>(*form).FlipMode(), FlipNone);
    EXPECT_EQ(Part<FrameLoop>(*form).FilterMode(), 0);
    EXPECT_TRUE(Widget<QAction>(*form, "Normal1")->isChecked());
    EXPECT_TRUE(Widget<QAction>(*form, "NormalColor1")->isChecked());
    EXPECT_FALSE(Widget<QAction>(*form, "GaussianBlur1")->isChecked());
    EXPECT_FALSE(Widget<QAction>(*form, "Rotate180")->isChecked());
    // Switching off also resets every camera control, which this message announces.
    EXPECT_EQ(LoggedMessages().last(), QStringLiteral("System: All camera parameters reset to hardware defaults."));
    // The reset put the focus back to the Brio's default.
    EXPECT_EQ(CameraControlSlider(*form, 6)->value(), 0);
}

} // namespace
} // namespace lensorva::test
