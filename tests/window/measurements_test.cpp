// SPDX-License-Identifier: GPL-3.0-or-later
// Measurements of the shown picture: MEASURE and FOCUS_SWEEP on simulated cameras, the
// histogram panel and focus peaking over the view.
#include "ipc/remote_control.h"
#include "processing/focus_peaking.h"
#include "support/event_wait.h"
#include "support/ipc_window.h"
#include "support/test_support.h"
#include "support/window_parts.h"
#include "support/window_widgets.h"
#include "view/focus_peaking_overlay.h"
#include "view/measurement_panel.h"
#include "view/measurements_controller.h"
#include "view/view_image.h"

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QSlider>
#include <QTimer>

#include <array>

namespace lensorva::test {
namespace {

// Every answer below ends with this status after any command's own.
const QString kUpdated = QStringLiteral("OK: Parameters updated");

// Fast frames; a Focus range wider than a sweep may visit, sharp at 123. The 300x280
// format reaches the pattern's wrap at row 256, a hard edge. Both formats are raw: their
// frames are the pattern exactly (an MJPG camera's are its JPEG pictures).
const char* const kFocusCamera = R"({"cameras": [
  {"name": "Focus Cam", "fps": 200, "best_focus": 123,
   "formats": [{"width": 160, "height": 120, "fourcc": "RGB24"}, {"width": 300, "height": 280, "fourcc": "RGB24"}],
   "camera_control": {"Focus": {"min": 0, "max": 1000, "step": 1, "default": 0, "caps": 3}}},
  {"name": "Fixed Focus Cam", "fps": 200, "formats": [{"width": 160, "height": 120, "fourcc": "MJPG"}],
   "camera_control": {"Zoom": {"min": 1, "max": 10, "step": 1, "default": 1, "caps": 2}}}
], "trace": "TRACE"})";

class MeasurementsTest : public IpcWindowTest {
protected:
    void SetUp() override
    {
        // The traced cameras file is written before the window exists, so the window finds both
        // cameras at start.
        WriteTracedCameras(kFocusCamera);
        CreateWindow();
    }

    // The Focus writes of the trace: value and flags.
    std::vector<std::pair<int, int>> FocusWrites() const
    {
        std::vector<std::pair<int, int>> writes;
        // Reads the whole trace each time, so callers remove the file first when they want only
        // the writes that follow.
        const QString text = QString::fromStdString(ReadFile(tracePath));
        for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList fields = line.split(u'\t');
            // Keeps lines with five tab-separated fields whose interface and property fields
            // match, turning the value and flags to ints in the order written.
            if (fields.size() == 5 && fields[1] == "CameraControl" && fields[2] == "6")
                writes.emplace_back(fields[3].toInt(), fields[4].toInt());
        }
        return writes;
    }

    MeasurementsController& Measurements() { return Part<MeasurementsController>(*form); }
};

TEST_F(MeasurementsTest, MeasureAnswersTheNextFramesExactHistogram)
{
    // A resolution with a short delay starts frames flowing before MEASURE.
    ASSERT_EQ(Statuses(R"({"Resolution": "160x120", "delay_seconds": 0.05})"), QStringList{kUpdated});
    const TJsonResponse response = Run(R"({"command": "MEASURE"})");
    ASSERT_EQ(response.Values("Status"), (QStringList{"OK: Frame measured", kUpdated}));
    const TJsonValue measure = JsonOf(response, "Measure");
    EXPECT_EQ(Number(Member(measure, "width")), 160);
    EXPECT_EQ(Number(Member(measure, "height")), 120);
    const std::vector<TJsonValue>& counts = Member(measure, "histogram").items;
    ASSERT_EQ(counts.size(), 256u);
    std::array<uint32_t, 256> histogram{};
    for (size_t i = 0; i < counts.size(); ++i)
        histogram[i] = static_cast<uint32_t>(Number(counts[i]));
    // Which frame was measured is not known; its histogram must be exactly one frame's.
    int frameNumber = -1;
    // Tries each of the pattern's 256 frame numbers and stops at the first whose 160x120 histogram
    // equals the answer.
    for (int n = 0; n < 256 && frameNumber < 0; ++n)
        if (PatternHistogram(160, 120, n) == histogram)
            frameNumber = n;
    ASSERT_GE(frameNumber, 0) << "the histogram is no frame's of the pattern";
    double sum = 0;
    // Mean is the count-weighted sum of levels divided by the 19200 pixels; the clipped fractions
    // are the counts at levels 0 and 255 over the same total.
    for (int i = 0; i < 256; ++i)
        sum += double(i) * double(histogram[size_t(i)]);
    EXPECT_DOUBLE_EQ(Number(Member(measure, "mean")), sum / (160 * 120));
    EXPECT_DOUBLE_EQ(Number(Member(measure, "clipped_low")), double(histogram[0]) / (160 * 120));
    EXPECT_DOUBLE_EQ(Number(Member(measure, "clipped_high")), double(histogram[255]) / (160 * 120));
    EXPECT_GE(Number(Member(measure, "sharpness")), 0);
    EXPECT_FALSE(Part<QAction>(*form, "Measurements1").isChecked()) << "a request needs no panel";
}

TEST_F(MeasurementsTest, MeasureWithoutFramesAnswersNoFrameAfterItsWait)
{
    // No resolution was chosen, so no frame comes: MEASURE waits about 2 s, allowed between 1900
    // and 4000 ms, and then answers with an error.
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(Statuses(R"({"command": "MEASURE"})"), (QStringList{"Error: no frame", kUpdated}));
    EXPECT_GE(clock.elapsed(), 1900);
    EXPECT_LT(clock.elapsed(), 4000);
}

TEST_F(MeasurementsTest, FocusSweepFindsTheBestFocusWithinOneStepAndSetsIt)
{
    ASSERT_EQ(Statuses(R"({"Resolution": "160x120", "delay_seconds": 0.05})"), QStringList{kUpdated});
    // Removed so that FocusWrites sees only the sweep's own writes.
    QFile::remove(QString::fromStdString(tracePath));
    const TJsonResponse response =
        Run(R"({"command": "FOCUS_SWEEP", "from": 0, "to": 250, "step": 10, "settle_ms": 10})");
    ASSERT_EQ(response.Values("Status"), (QStringList{"OK: Focus swept", kUpdated}));
    const TJsonValue sweep = JsonOf(response, "Sweep");
    // From 0 to 250 in steps of 10 is (250 - 0) / 10 + 1 = 26 positions, both ends included.
    ASSERT_EQ(sweep.items.size(), 26u);
    int sharpest = -1;
    double most = -1;
    for (size_t i = 0; i < sweep.items.size(); ++i) {
        EXPECT_EQ(Number(Member(sweep.items[i], "focus")), 10.0 * double(i));
        const double sharpness = Number(Member(sweep.items[i], "sharpness"));
        if (sharpness > most) {
            most = sharpness;
            sharpest = static_cast<int>(10 * i);
        }
    }
    // The camera is sharpest at 123; the nearest sampled position, 120, must win and be set.
    EXPECT_EQ(sharpest, 120);
    EXPECT_EQ(Number(JsonOf(response, "Best")), 120);
    EXPECT_EQ(CameraControlSlider(*form, CameraControl_Focus)->value(), 120) << "the panel follows";

    // Focus Auto off first, each position once, the best one last.
    std::vector<std::pair<int, int>> expected{{0, ControlFlagManual}};
    for (int focus = 0; focus <= 250; focus += 10)
        expected.emplace_back(focus, ControlFlagManual);
    expected.emplace_back(120, ControlFlagManual);
    EXPECT_EQ(FocusWrites(), expected);
}

TEST_F(MeasurementsTest, ASweepThatEndsEarlyPutsFocusBack)
{
    ASSERT_EQ(Statuses(R"({"Resolution": "160x120", "delay_seconds": 0.05})"), QStringList{kUpdated});
    const struct {
        const char* before;
        std::pair<int, int> restored;
        const char* line;
    } cases[] = {
        {R"({"Focus": 40})", {40, ControlFlagManual}, "Command FOCUS_SWEEP: Focus set back to 40 (manual)"},
        {R"({"Focus": 65, "auto_Focus": true})",
         {65, ControlFlagAuto},
         "Command FOCUS_SWEEP: Focus set back to 65 (auto)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        // Sets the Focus state that the ended sweep must put back.
        ASSERT_EQ(Statuses(c.before), QStringList{kUpdated});
        QFile::remove(QString::fromStdString(tracePath));
        // The server stops in the middle (as when the client hangs up): the wait ends early.
        QTimer::singleShot(150, form.get(), [this] { Part<RemoteControl>(*form).Stop(); });
        // Ended in a settling wait or in a frame's: either way an error, then the restore.
        const QStringList statuses =
            Statuses(R"({"command": "FOCUS_SWEEP", "from": 0, "to": 250, "step": 10, "settle_ms": 40})");
        ASSERT_EQ(statuses.size(), 2) << statuses.join(u'\n').toStdString();
        EXPECT_TRUE(statuses[0] == "Error: sweep ended early" || statuses[0].startsWith("Error: no frame at Focus"))
            << statuses[0].toStdString();
        const auto writes = FocusWrites();
        ASSERT_GE(writes.size(), 2u);
        // Whatever the sweep reached, its last Focus write is the restore of the earlier value and
        // mode.
        EXPECT_EQ(writes.back(), c.restored);
        EXPECT_TRUE(LoggedMessages().contains(QString::fromLatin1(c.line)))
            << LoggedMessages().join(u'\n').toStdString();
        EXPECT_EQ(CameraControlSlider(*form, CameraControl_Focus)->value(), c.restored.first);
        // The auto box is ticked exactly when the restored flags are ControlFlagAuto.
        EXPECT_EQ(CameraControlBox(*form, CameraControl_Focus)->isChecked(), c.restored.second == ControlFlagAuto);
        // A fresh window for the next case: this one's server is stopped.
        form.reset();
        CreateWindow();
        ASSERT_EQ(Statuses(R"({"Resolution": "160x120", "delay_seconds": 0.05})"), QStringList{kUpdated});
    }
}

TEST_F(MeasurementsTest, FocusSweepRefusesRequestsItCannotCarryOut)
{
    ASSERT_EQ(Statuses(R"({"Resolution": "160x120"})"), QStringList{kUpdated});
    QFile::remove(QString::fromStdString(tracePath));
    // Focus runs from 0 to 1000, so 0 to 1000 by 1 gives 1001 positions. The range -50 to 5000 by
    // 2 gives 501, which equals 0 to 1000 by 2, the range narrowed to the control's limits before
    // counting.
    const std::pair<const char*, const char*> cases[] = {
        {R"("step": 0)", "Error: step must be above 0"},
        {R"("step": -5)", "Error: step must be above 0"},
        {R"("step": 2.5)", "Error: step must be a whole number"},
        {R"("from": "near")", "Error: from must be a whole number"},
        {R"("from": 0, "to": 1000, "step": 1)", "Error: too many focus positions (1001, at most 256)"},
        {R"("from": -50, "to": 5000, "step": 2)", "Error: too many focus positions (501, at most 256)"},
        {R"("step": 10, "settle_ms": 20000)", "Error: settle_ms must be between 0 and 10000"},
        {R"("step": 10, "settle_ms": -1)", "Error: settle_ms must be between 0 and 10000"},
    };
    for (const auto& [members, status] : cases)
        EXPECT_EQ(Statuses(std::string(R"({"command": "FOCUS_SWEEP", )") + members + "}"),
                  (QStringList{status, kUpdated}))
            << members;
    // No refused request wrote to Focus.
    EXPECT_TRUE(FocusWrites().empty()) << "nothing was written";

    // With no range or step given, the sweep takes 0 to 1000 by the control's step of 1: 1001
    // positions.
    EXPECT_EQ(Statuses(R"({"Resolution": "160x120", "command": "FOCUS_SWEEP"})"),
              (QStringList{"Error: too many focus positions (1001, at most 256)", kUpdated}))
        << "by default the whole range in the control's steps";

    form.reset();
    // A camera with only Zoom has no Focus control to sweep.
    WriteCameras(R"({"cameras": [{"name": "Fixed Focus Cam", "formats": [{"width": 16, "height": 8, "fourcc": "MJPG"}],
        "camera_control": {"Zoom": {"min": 1, "max": 10, "step": 1, "default": 1, "caps": 2}}}]})");
    CreateWindow();
    EXPECT_EQ(Statuses(R"({"command": "FOCUS_SWEEP", "step": 10})"),
              (QStringList{"Error: the camera has no Focus control", kUpdated}));
    form.reset();
    // With no camera at all, the refusal names the missing selection.
    WriteCameras(R"({"cameras": []})");
    CreateWindow();
    EXPECT_EQ(Statuses(R"({"command": "FOCUS_SWEEP", "step": 10})"),
              (QStringList{"Error: no camera selected", kUpdated}));
}

TEST_F(MeasurementsTest, PanelShowsTheMeasurementsAndIsRemembered)
{
    Part<QAction>(*form, "Measurements1").trigger();
    TMeasurementPanel& panel = Measurements().Panel();
    EXPECT_TRUE(panel.isVisibleTo(form.get()));
    // Before any frame the panel shows its placeholder text.
    EXPECT_EQ(panel.FigureText(), "No picture measured yet");
    ASSERT_EQ(Statuses(R"({"Resolution": "160x120"})"), QStringList{kUpdated});
    ASSERT_TRUE(WaitUntil([&] { return panel.FigureText().startsWith("Sharpness "); }));
    EXPECT_TRUE(panel.ClippingText().startsWith("Clipped: ")) << panel.ClippingText().toStdString();
    // Showing the panel saves Panel=1 under [Measurements] straight away.
    EXPECT_TRUE(ReadFile(dir.filePath("config/lensorva/Settings.ini").toStdString()).find("[Measurements]\nPanel=1") !=
                std::string::npos);

    form.reset();
    CreateWindow();
    // The next window reads that setting and opens with the panel shown.
    EXPECT_TRUE(Part<QAction>(*form, "Measurements1").isChecked());
    EXPECT_TRUE(Measurements().Panel().isVisibleTo(form.get()));
    Part<QAction>(*form, "Measurements1").trigger();
    EXPECT_FALSE(Measurements().Panel().isVisibleTo(form.get()));
}

TEST_F(MeasurementsTest, PanelWarnsOfClippingInRed)
{
    TMeasurementPanel& panel = Measurements().Panel();
    // A hand-filled measurement tests only the panel's formatting. Sharpness 12.345 shows as 12.3
    // and mean 200 as 200.0; clippedLow stays 0 and shows 0.0%, clippedHigh 0.25 shows 25.0%.
    FrameMeasurement measurement;
    measurement.clippedHigh = 0.25;
    measurement.sharpness = 12.345;
    measurement.mean = 200;
    panel.ShowMeasurement(measurement);
    EXPECT_EQ(panel.FigureText(), "Sharpness 12.3   Mean 200.0");
    EXPECT_EQ(panel.ClippingText(), "Clipped: 0.0% dark, 25.0% bright");
    EXPECT_TRUE(panel.ClippingWarned());
    measurement.clippedHigh = 0;
    panel.ShowMeasurement(measurement);
    // The warning follows each new measurement: with nothing clipped it is cleared.
    EXPECT_FALSE(panel.ClippingWarned());
}

TEST_F(MeasurementsTest, FocusPeakingIsDrawnOverTheViewAndNeverInThePicture)
{
    Part<QAction>(*form, "FocusPeaking1").trigger();
    // 300x280 reaches row 256, past the pattern's wrap.
    ASSERT_EQ(Statuses(R"({"Resolution": "300x280"})"), QStringList{kUpdated});
    TFocusPeakingOverlay& overlay = Measurements().Overlay();
    ASSERT_TRUE(WaitUntil([&] { return overlay.MarksCurrent(); }));
    EXPECT_TRUE(overlay.isVisibleTo(form.get()));
    const QImage marks = overlay.Marks();
    // Row 255, where the pattern wraps, is marked in kFocusPeakingColour; row 100, on the smooth
    // ramp, is left transparent.
    EXPECT_EQ(marks.pixel(10, 255), kFocusPeakingColour) << "the pattern's wrap from 255 to 0 is a hard edge";
    EXPECT_EQ(marks.pixel(10, 100), 0u) << "its smooth ramp is not";

    // What is saved and copied is the picture alone.
    const QImage picture = Widget<TViewImage>(*form, "image1")->Picture();
    ASSERT_EQ(picture.size(), QSize(300, 280));
    // The picture's pixel on the marked row keeps the pattern's own channels, not the peaking
    // colour.
    EXPECT_EQ(QColor(picture.pixel(10, 255)).green(), 255);
    EXPECT_EQ(QColor(picture.pixel(10, 255)).blue(), 10);

    // Turning it off hides the overlay, drops its marks and saves FocusPeaking=0.
    Part<QAction>(*form, "FocusPeaking1").trigger();
    EXPECT_FALSE(overlay.isVisibleTo(form.get()));
    EXPECT_FALSE(overlay.MarksCurrent());
    EXPECT_TRUE(ReadFile(dir.filePath("config/lensorva/Settings.ini").toStdString()).find("FocusPeaking=0") !=
                std::string::npos);
}

} // namespace
} // namespace lensorva::test
