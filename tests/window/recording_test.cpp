// SPDX-License-Identifier: GPL-3.0-or-later
// Device > Record Video as the operator uses it: the status bar's mark while it runs,
// the notice with "Open Folder" after it, and the end of capture ending it first.
#include "record/recording_controller.h"
#include "support/event_wait.h"
#include "support/ffprobe.h"
#include "support/image_codec.h"
#include "support/window_widgets.h"
#include "view/view_controller.h"
#include "window/capture_fixture.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QUrl>

namespace lensorva::test {
namespace {

class RecordingWindowTest : public CaptureWindowTest {
protected:
    void CreateRecordingWindow()
    {
        // Small cameras keep capture and recording quick; messages and opened URLs are recorded
        // instead of shown.
        WriteCameras(kSmallCameras);
        TForm1Options options = DefaultOptions();
        options.ShowMessage = [this](const QString& text) { messages << text; };
        options.OpenUrl = [this](const QUrl& url) { opened << url; };
        // Recordings go under the test directory, so Videos() lists exactly what this test wrote.
        options.RecordingFolder = videos;
        CreateWindow(options);
    }
    void StartCapture()
    {
        Choose(0, 0); // 160 x 120 MJPG
        // Start needs the format chosen first; the assertion stops the test here if capture did
        // not begin.
        form->Action_StartExecute(Widget<QPushButton>(*form, "btnStart"));
        ASSERT_TRUE(Part<CaptureController>(*form).Capture());
    }
    RecordingController& Recording() { return Part<RecordingController>(*form); }
    // Waits until the recording holds `frames` frames.
    bool RecordedAtLeast(uint64_t frames)
    {
        return WaitUntil([&] {
            const auto status = Recording().Status();
            // Status() is empty while nothing records, so the wait holds until a recording exists
            // and has counted enough frames.
            return status && status->stats.frames >= frames;
        });
    }
    QStringList Videos() const { return QDir(videos).entryList(QDir::Files); }
    QStringList LinesStartingWith(const QString& start) const
    {
        // The prefix is escaped, so the dots and parentheses in paths match literally, and it is
        // anchored to the start of the line.
        return LoggedMessages().filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(start)));
    }

    // Initialized after the base class, so dir already exists here.
    QString videos = dir.filePath(QStringLiteral("videos"));
    QList<QUrl> opened;
};

TEST_F(RecordingWindowTest, RecordVideoStartsAndStopsAndTheStatusBarShowsIt)
{
    CreateRecordingWindow();
    QAction& record = Part<QAction>(*form, "RecordVideo1");
    EXPECT_EQ(record.shortcut(), QKeySequence(QStringLiteral("Ctrl+R")));
    EXPECT_TRUE(Part<QMenu>(*form, "Device1").actions().contains(&record));
    // Before capture, recording is refused with a message, the action stays unchecked and no file
    // appears.
    record.trigger();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Start capture first")});
    EXPECT_FALSE(record.isChecked());
    EXPECT_TRUE(Videos().isEmpty());

    StartCapture();
    record.trigger();
    EXPECT_TRUE(record.isChecked());
    // The file exists as soon as recording starts.
    ASSERT_EQ(Videos().size(), 1);
    const QLabel& mark = Part<QLabel>(*form, "RecordingMark");
    EXPECT_TRUE(mark.isVisibleTo(form.get()));
    // Right after the start, the mark shows an elapsed time under ten seconds and a size in MB.
    EXPECT_TRUE(mark.text().contains(QStringLiteral("0:00:0"))) << mark.text().toStdString();
    EXPECT_TRUE(mark.text().contains(QStringLiteral(" MB"))) << mark.text().toStdString();
    // Twenty frames, so the probe below has at least that many timestamps to check.
    ASSERT_TRUE(RecordedAtLeast(20));

    record.trigger();
    EXPECT_FALSE(record.isChecked());
    EXPECT_FALSE(mark.isVisibleTo(form.get()));
    const QString path = QDir(videos).filePath(Videos().value(0));
    EXPECT_TRUE(Videos().value(0).startsWith(QStringLiteral("Lensorva-")));
    // Exactly one ending line for this path; the reason in parentheses is "stopped" because the
    // operator stopped it.
    EXPECT_EQ(LinesStartingWith(QStringLiteral("Recording ended (stopped): ") + path + QStringLiteral(" (")).size(), 1)
        << LoggedMessages().join('\n').toStdString();
    const QWidget& notice = Part<QWidget>(*form, "RecordingNotice");
    EXPECT_TRUE(notice.isVisibleTo(form.get()));
    EXPECT_TRUE(notice.findChild<QLabel*>()->text().contains(Videos().value(0)));
    Part<QToolButton>(*form, "OpenRecordingFolder").click();
    // Open Folder opens the folder, not the file, through the OpenUrl hook.
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(videos)});
    // The recording's end went to the log and the notice, with no extra message.
    EXPECT_EQ(messages, QStringList{QStringLiteral("Start capture first")}) << "nothing else to tell";

    const ProbedVideo video = ProbeVideo(path);
    ASSERT_TRUE(video.read) << video.error;
    // Recording from the camera keeps the MJPG frames as mjpeg at the capture size.
    EXPECT_EQ(video.codecName, "mjpeg");
    EXPECT_EQ(video.width, 160);
    EXPECT_EQ(video.height, 120);
    EXPECT_GE(video.times.size(), 20u);

    // A second recording: the notice goes while it runs.
    record.trigger();
    // Starting a new recording hides the previous notice; stopping it leaves a second file.
    EXPECT_FALSE(notice.isVisibleTo(form.get()));
    record.trigger();
    EXPECT_EQ(Videos().size(), 2);
}

TEST_F(RecordingWindowTest, TheEndOfCaptureEndsTheRecordingFirstAndSaysWhy)
{
    enum class End { StopButton, OtherFormat, CameraGone };
    struct Case {
        const char* why;
        End end;
    } cases[] = {
        {"capture stopped", End::StopButton},
        {"capture stopped", End::OtherFormat}, // the capture restarts
        {"the camera is gone", End::CameraGone},
    };
    // Each case starts from a new window and an empty folder, so Videos().value(0) names this
    // case's file.
    for (const Case& c : cases) {
        CreateRecordingWindow();
        StartCapture();
        // An empty choice uses the defaults, and an empty error means the recording started.
        ASSERT_EQ(Recording().Start({}).error, QString());
        ASSERT_TRUE(RecordedAtLeast(10));
        switch (c.end) {
        case End::StopButton:
            Widget<QPushButton>(*form, "btnStop")->click();
            break;
        case End::OtherFormat:
            // Choosing the other format and starting restarts capture, which ends the recording
            // with "capture stopped".
            Choose(0, 1);
            form->Action_StartExecute(Widget<QPushButton>(*form, "btnStart"));
            break;
        case End::CameraGone:
            // Rewriting the camera list without the capturing camera ends capture without any
            // operator action.
            WriteCameras(R"({"cameras": [{"name": "Other Cam", "formats": []}]})");
            ASSERT_TRUE(WaitUntil([&] { return !Part<CaptureController>(*form).Capture(); }));
            break;
        }
        EXPECT_FALSE(Recording().Recording()) << c.why;
        const QString path = QDir(videos).filePath(Videos().value(0));
        EXPECT_EQ(LinesStartingWith(QStringLiteral("Recording ended (%1): %2").arg(QLatin1String(c.why), path)).size(),
                  1)
            << LoggedMessages().join('\n').toStdString();
        EXPECT_TRUE(Part<QWidget>(*form, "RecordingNotice").isVisibleTo(form.get())) << c.why;
        const ProbedVideo video = ProbeVideo(path);
        EXPECT_TRUE(video.read) << c.why << video.error;
        // A positive duration shows the file was finished, not cut off.
        EXPECT_GT(video.durationSeconds, 0) << c.why << ": a finished file tells its length";
        EXPECT_GE(video.times.size(), 10u) << c.why;
        // The window goes before its folder is removed.
        form.reset();
        QDir(videos).removeRecursively();
    }
}

TEST_F(RecordingWindowTest, TheViewSourceRecordsThePictureAsShownAtTheFramesSize)
{
    CreateRecordingWindow();
    StartCapture();
    Part<QAction>(*form, "Mirror1").trigger();
    // Zoomed out, MJPG frames are decoded smaller for the view: not while it is recorded.
    Part<ViewController>(*form).ZoomBySteps(-10);
    // At this zoom the view would decode frames smaller, which is why the size checks below
    // matter.
    ASSERT_LE(Part<ViewController>(*form).ZoomFactor(), 0.5);
    RecordingChoice choice;
    choice.source = QStringLiteral("view");
    choice.codec = RecordCodec::Ffv1; // the view is always H.264
    const RecordingOutcome started = Recording().Start(choice);
    ASSERT_EQ(started.error, QString());
    // The requested Ffv1 is replaced by H.264, and the size stays the frame's 160x120.
    EXPECT_EQ(started.format.codec, RecordCodec::H264);
    EXPECT_EQ(started.format.width, 160);
    EXPECT_EQ(started.format.height, 120);
    ASSERT_TRUE(RecordedAtLeast(10));
    const RecordingOutcome stopped = Recording().Stop();
    // Nothing may be dropped while the view is recorded.
    EXPECT_EQ(stopped.stats.dropped, 0u);

    const ProbedVideo video = ProbeVideo(stopped.path);
    ASSERT_TRUE(video.read) << video.error;
    EXPECT_EQ(video.codecName, "h264");
    EXPECT_EQ(video.width, 160);
    EXPECT_EQ(video.height, 120);
    EXPECT_TRUE(StrictlyIncreasing(video.times));
    const QString still = dir.filePath(QStringLiteral("still.png"));
    QProcess ffmpeg;
    // ffmpeg writes the first frame to a PNG so its pixels can be read back.
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
                                            stopped.path, QStringLiteral("-frames:v"), QStringLiteral("1"), still});
    ASSERT_TRUE(ffmpeg.waitForFinished(30000));
    const cv::Mat picture = test::ReadImage(still);
    ASSERT_FALSE(picture.empty()) << ffmpeg.readAllStandardError().toStdString();
    // Mirrored: the pattern's blue (x) runs from right to left.
    const cv::Vec3b pixel = picture.at<cv::Vec3b>(60, 10);
    // At row 60, column 10, mirroring puts blue near 159-10 = 149, and green follows the row at
    // 60; the tolerance of 10 allows for compression.
    EXPECT_NEAR(pixel[0], 159 - 10, 10);
    EXPECT_NEAR(pixel[1], 60, 10);
}

TEST_F(RecordingWindowTest, TheSourceAndCodecAreRefusedWhereTheyCannotBe)
{
    CreateRecordingWindow();
    StartCapture();
    struct Case {
        std::optional<QString> source;
        std::optional<RecordCodec> codec;
        QString error;
    } cases[] = {
        {QStringLiteral("view"), RecordCodec::Copy, QStringLiteral("codec copy needs an MJPG format")},
        {QStringLiteral("screen"), std::nullopt, QStringLiteral("record_source must be camera, view")},
    };
    for (const Case& c : cases) {
        RecordingChoice choice;
        choice.source = c.source;
        choice.codec = c.codec;
        EXPECT_EQ(Recording().Start(choice).error, c.error);
        EXPECT_FALSE(Recording().Recording());
    }
    // Refused choices leave no file behind.
    EXPECT_TRUE(Videos().isEmpty());
}

} // namespace
} // namespace lensorva::test
