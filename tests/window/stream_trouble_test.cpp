// SPDX-License-Identifier: GPL-3.0-or-later
// The window on a camera that misbehaves as real ones do (the fake kernel): frames
// the camera damaged are neither shown nor measured, a stream that stops is
// restarted and at last stopped with a message, and the frame rate shown is the
// camera's own, by the frames' timestamps.
#include "app/status_bar.h"
#include "camera/capture_controller.h"
#include "camera/format_list_box.h"
#include "platform/v4l2/v4l2_backend.h"
#include "processing/frame_loop.h"
#include "processing/frame_worker.h"
#include "support/fake_v4l2.h"
#include "support/pictures.h"
#include "support/window_fixture.h"
#include "support/window_parts.h"
#include "support/window_widgets.h"
#include "view/measurements_controller.h"
#include "view/view_image.h"

#include <QLabel>
#include <QPushButton>
#include <linux/videodev2.h>
#include <opencv2/imgproc.hpp>

#include <functional>

namespace lensorva::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kNode = "/dev/video0";

// Builds a test picture from seeded uniform noise, blurred with a 5x5 Gaussian; the same seed
// always gives the same picture and different seeds give different ones, so a change in the shown
// picture shows which frame reached the view.
cv::Mat Scene(cv::Size size, int seed)
{
    cv::Mat picture(size, CV_8UC3);
    // Seeding OpenCV's thread RNG makes randu repeatable per seed; this also changes that
    // generator's state for any later user on the thread.
    cv::theRNG().state = static_cast<uint64_t>(seed);
    cv::randu(picture, 0, 256);
    cv::GaussianBlur(picture, picture, {5, 5}, 1.5);
    return picture;
}

// YUYV bytes of a grey level.
std::vector<uint8_t> Yuyv(cv::Size size, uint8_t luma)
{
    // YUYV holds two bytes per pixel, luma at even indices and chroma at odd ones; filling with
    // 128 makes the chroma neutral, so a 64x48 frame is 6144 bytes of one flat grey.
    std::vector<uint8_t> bytes(static_cast<size_t>(size.area()) * 2, 128);
    for (size_t i = 0; i < bytes.size(); i += 2)
        bytes[i] = luma;
    return bytes;
}

// Parses a status text such as "33.3mS" or "30 fps" by stripping the unit and spaces; text that is
// not a number, including an empty label, gives -1, which no expected rate is near.
double NumberIn(const QString& text)
{
    bool ok = false;
    const double value =
        QString(text).remove(QStringLiteral("fps")).remove(QStringLiteral("mS")).trimmed().toDouble(&ok);
    return ok ? value : -1;
}

class StreamTroubleTest : public WindowTest {
protected:
    // A window capturing from a fake camera of one format.
    void Open(uint32_t fourcc, cv::Size size, std::optional<StallRule> stall = std::nullopt)
    {
        // A fresh fake kernel for every Open, so counters such as streamOns, queued buffers and
        // mappings start again for each format or case.
        kernel = std::make_shared<FakeV4l2>();
        FakeV4l2::FrameSize frameSize;
        frameSize.width = static_cast<uint32_t>(size.width);
        frameSize.height = static_cast<uint32_t>(size.height);
        // One capture node offering exactly one format at one size, so item 0 of the format list
        // is that format.
        kernel->Add(kNode, FakeV4l2::CaptureNode("Webcam", {{fourcc, {frameSize}}}));
        auto backend = std::make_shared<v4l2::Backend>(kernel);
        // The stall rule goes to the backend before the window is built on it.
        if (stall)
            backend->SetStallRule(*stall);
        TForm1Options options = DefaultOptions();
        options.ConfigFolder = dir.filePath(QStringLiteral("config"));
        options.ExecutablePath = dir.filePath(QStringLiteral("lensorva"));
        form = std::make_unique<TForm1>(backend, options);
        // Selects the only format and starts capture the way the Start button does.
        Widget<TFormatListBox>(*form, "lbDetail")->SetItemIndex(0);
        form->Action_StartExecute(Widget<QPushButton>(*form, "btnStart"));
        ASSERT_TRUE(Part<CaptureController>(*form).Capture());
        // Frames are delivered only into queued buffers, so the test waits until four are queued
        // before any frame is sent.
        ASSERT_TRUE(kernel->WaitUntilQueued(kNode, 4));
    }
    // The camera sends a whole frame; the window shows it.
    void Show(const std::vector<uint8_t>& bytes, std::optional<std::chrono::nanoseconds> timestamp = std::nullopt)
    {
        // Delivers with no flags, waits for the frame work to finish, and only then ticks the
        // timer, so the tick sees the finished frame.
        ASSERT_TRUE(kernel->DeliverFrame(kNode, bytes, 0, timestamp));
        ASSERT_TRUE(Part<FrameLoop>(*form).Worker()->WaitForFinished(5s));
        form->Timer1Timer();
    }
    // The camera sends a frame that is dropped; the window ticks once the program
    // gave the buffer back (and the frame work, if it looked at it, is done).
    void SendDamaged(const std::vector<uint8_t>& bytes, uint32_t flags)
    {
        // The damaged frame goes out with the given buffer flags.
        ASSERT_TRUE(kernel->DeliverFrame(kNode, bytes, flags));
        // Four queued again means the program has given the damaged frame's buffer back.
        ASSERT_TRUE(kernel->WaitUntilQueued(kNode, 4));
        // WaitUntilIdle, not WaitForFinished, because a dropped frame may never start frame work
        // at all.
        ASSERT_TRUE(Part<FrameLoop>(*form).Worker()->WaitUntilIdle(5s));
        form->Timer1Timer();
    }
    QString Panel(int index) { return Widget<TStatusBar>(*form, "StatusBar1")->PanelText(index); }
    QString RateText() { return Widget<QLabel>(*form, "StatusBar1FrameRate")->text(); }
    bool Capturing() { return Part<CaptureController>(*form).Capturing(); }
    // Open starts the stream once, so a count of 2 means one restart.
    bool StreamOnsReach(int count)
    {
        return kernel->WaitUntil(kNode, [count](const FakeV4l2::Node& node) { return node.streamOns >= count; });
    }
    QStringList Messages(const QString& containing) { return LoggedMessages().filter(containing); }

    std::shared_ptr<FakeV4l2> kernel;
};

// For each format, one whole frame is shown and a measurement requested, then every kind of damage
// is sent; nothing may change until the next whole frame.
TEST_F(StreamTroubleTest, DamagedFramesOfEveryKindAreNeitherShownNorMeasured)
{
    const cv::Size size(64, 48);
    using Damage = std::function<std::vector<uint8_t>(std::vector<uint8_t>)>;
    struct Kind {
        const char* name;
        uint32_t flags;
        Damage damage;
    };
    // Leaves the bytes as they are, for frames that only the driver's error flag marks as damaged.
    const auto unchanged = [](std::vector<uint8_t> b) { return b; };
    const auto empty = [](std::vector<uint8_t>) { return std::vector<uint8_t>{}; };
    const std::vector<Kind> jpegKinds = {
        {"flagged by the driver", V4L2_BUF_FLAG_ERROR, unchanged},
        {"empty", 0, empty},
        {"truncated", 0,
         [](std::vector<uint8_t> b) {
             // Keeps only the first half of the JPEG bytes.
             b.resize(b.size() / 2);
             return b;
         }},
        {"no end marker", 0,
         [](std::vector<uint8_t> b) {
             // Drops the last two bytes, where a JPEG ends with its end-of-image marker.
             b.resize(b.size() - 2);
             return b;
         }},
        {"corrupt entropy data", 0,
         [](std::vector<uint8_t> b) {
             // Puts FF D3, a JPEG restart marker, into the middle of the compressed data, where
             // the decoder does not expect one.
             b[b.size() / 2] = 0xFF;
             b[b.size() / 2 + 1] = 0xD3;
             return b;
         }},
    };
    const std::vector<Kind> rawKinds = {
        {"flagged by the driver", V4L2_BUF_FLAG_ERROR, unchanged},
        {"empty", 0, empty},
        {"shorter than the format needs", 0,
         [](std::vector<uint8_t> b) {
             // 64 bytes fewer than width * height * 2 needs.
             b.resize(b.size() - 64);
             return b;
         }},
    };
    struct Format {
        uint32_t fourcc;
        std::function<std::vector<uint8_t>(int)> frame; // a whole frame, different for each seed
        const std::vector<Kind>* kinds;
    };
    // MJPG frames are JPEG-encoded scenes; YUYV frames are greys of luma 40 + seed, so seed 1
    // gives 41.
    const Format formats[] = {
        {V4L2_PIX_FMT_MJPEG, [size](int seed) { return Jpeg(Scene(size, seed)); }, &jpegKinds},
        {V4L2_PIX_FMT_YUYV, [size](int seed) { return Yuyv(size, static_cast<uint8_t>(40 + seed)); }, &rawKinds},
    };
    for (const Format& format : formats) {
        SCOPED_TRACE(format.fourcc == V4L2_PIX_FMT_MJPEG ? "MJPG" : "YUYV");
        Open(format.fourcc, size);
        MeasurementsController& measurements = Part<MeasurementsController>(*form);
        TViewImage& view = Part<TViewImage>(*form);
        Show(format.frame(1));
        // Cloned and copied so the later comparisons are against this frame and not against memory
        // the program reuses.
        const cv::Mat shownFrame = Part<FrameLoop>(*form).Frame().clone();
        const QImage shownPicture = view.Picture().copy();
        ASSERT_FALSE(shownFrame.empty());
        // Requested after the first whole frame, so it must stay pending through every damaged
        // one.
        const uint64_t ticket = measurements.RequestMeasurement();

        // Seeds from 2 on, so a damaged frame that got through would differ from the frame shown.
        int seed = 2;
        for (const Kind& kind : *format.kinds) {
            SCOPED_TRACE(kind.name);
            SendDamaged(kind.damage(format.frame(seed++)), kind.flags);
            // An infinity norm of 0 means every element is equal.
            EXPECT_EQ(cv::norm(Part<FrameLoop>(*form).Frame(), shownFrame, cv::NORM_INF), 0)
                << "the frame saved and copied is still the whole one before";
            EXPECT_EQ(view.Picture(), shownPicture) << "the picture shown is still the whole one before";
            EXPECT_FALSE(measurements.MeasurementFor(ticket)) << "a measurement waits for a whole frame";
        }
        // One count per dropped frame: 5 for MJPG, 3 for YUYV.
        EXPECT_EQ(Part<CaptureController>(*form).Capture()->DamagedFrames(), format.kinds->size());
        // While capturing no damage line is logged yet; the burst is reported once, on stop.
        EXPECT_TRUE(Messages(QStringLiteral("damaged")).isEmpty()) << "one line for the burst, not one a frame";

        Show(format.frame(seed));
        EXPECT_NE(view.Picture(), shownPicture) << "the next whole frame is shown";
        EXPECT_TRUE(measurements.MeasurementFor(ticket)) << "and measured";

        form->btnStopClick(Widget<QPushButton>(*form, "btnStop"));
        // Stopping logs the summary exactly once, e.g. "5 damaged frames" for MJPG.
        EXPECT_EQ(
            Messages(QStringLiteral("damaged")),
            QStringList{
                QStringLiteral("Camera Webcam: %1 damaged frames dropped in the last 10 s").arg(format.kinds->size())});
        // The window is destroyed before the next format's Open builds a new one.
        form.reset();
    }
}

TEST_F(StreamTroubleTest, AStreamThatStopsIsRestartedAndAtLastStoppedWithAMessage)
{
    // Time enough for the test to act before a stall, also on a busy machine.
    StallRule rule;
    rule.shortest = 250ms;
    rule.intervals = 0;
    rule.firstFrame = 250ms;
    rule.firstPause = 5ms;
    // The expected messages quote 0.25 s, the rule's shortest time.
    const cv::Size size(16, 8);
    Open(V4L2_PIX_FMT_YUYV, size, rule);
    // Three whole frames, so the stream runs and has shown an interval before it stalls.
    for (int i = 0; i < 3; ++i)
        Show(Yuyv(size, 50));
    // A stale mean, so the test can see the restart clear it.
    Widget<TStatusBar>(*form, "StatusBar1")->SetPanelText(1, QStringLiteral("33.3mS")); // as a mean shown before

    // uvcvideo after a USB error: four flagged buffers, then nothing.
    for (int i = 0; i < 4; ++i) {
        // Each flagged frame needs a queued buffer; waiting first makes all four land.
        ASSERT_TRUE(kernel->WaitUntilQueued(kNode, 4));
        ASSERT_TRUE(kernel->DeliverFrame(kNode, Yuyv(size, 60), V4L2_BUF_FLAG_ERROR));
    }
    // A second stream-on is the first restart.
    ASSERT_TRUE(StreamOnsReach(2)) << "restarted";
    form->Timer1Timer();
    EXPECT_EQ(Messages(QStringLiteral("restarting")),
              QStringList{QStringLiteral("Camera: Webcam: no frame for 0.25 s; restarting the stream (1 of 3)")});
    EXPECT_TRUE(Widget<QPushButton>(*form, "btnStop")->isEnabled()) << "still capturing";
    // Both the interval panel and the rate label are cleared while the stream restarts.
    EXPECT_EQ(Panel(1), QString()) << "no interval while the stream is restarted";
    EXPECT_EQ(RateText(), QString());

    // After the restart buffers are queued again before the next frame is delivered.
    ASSERT_TRUE(kernel->WaitUntilQueued(kNode, 4));
    const QImage frozen = Part<TViewImage>(*form).Picture().copy();
    Show(Yuyv(size, 200));
    // The first whole frame after a restart logs once that the stream runs again.
    EXPECT_EQ(Messages(QStringLiteral("runs again")),
              QStringList{QStringLiteral("Camera: Webcam: the stream runs again")});
    EXPECT_NE(Part<TViewImage>(*form).Picture(), frozen) << "the new frame is shown";

    // Nothing comes any more: three restarts, then capture stops as for a stream that ended.
    ASSERT_TRUE(Part<FrameLoop>(*form).Worker()->WaitForFinished(5s));
    form->Timer1Timer();
    // Once restarts are used up, capture is off, Start is enabled again and Stop disabled.
    EXPECT_FALSE(Capturing());
    EXPECT_TRUE(Widget<QPushButton>(*form, "btnStart")->isEnabled());
    EXPECT_FALSE(Widget<QPushButton>(*form, "btnStop")->isEnabled());
    EXPECT_EQ(Panel(1), QString());
    // On stop the view is whitened, not emptied.
    EXPECT_EQ(Part<TViewImage>(*form).Picture().pixelColor(0, 0), QColor(Qt::white));
    const QStringList messages = LoggedMessages();
    // The last five lines, in order: the three restarts, the damage summary for the four flagged
    // frames, then the stop.
    const QStringList tail = messages.mid(messages.size() - 5);
    EXPECT_EQ(tail,
              (QStringList{
                  QStringLiteral("Camera: Webcam: no frame for 0.25 s; restarting the stream (1 of 3)"),
                  QStringLiteral("Camera: Webcam: no frame for 0.25 s; restarting the stream (2 of 3)"),
                  QStringLiteral("Camera: Webcam: no frame for 0.25 s; restarting the stream (3 of 3)"),
                  QStringLiteral("Camera Webcam: 4 damaged frames dropped in the last 10 s"),
                  QStringLiteral("Camera: Webcam: capture stopped (no frame for 0.25 s; 3 restarts did not help)"),
              }));
    // No buffer is left mapped after capture stopped.
    EXPECT_EQ(kernel->LiveMappings(), 0) << "the camera is released";
}

TEST_F(StreamTroubleTest, TheFrameRateShownIsTheCamerasByItsFramesOwnTimes)
{
    // Frames reach the window as fast as it takes them, far from the camera's pace:
    // only their timestamps tell the rate, within 2 %; a view that skips frames
    // still shows the camera's rate.
    struct Case {
        double fps;
        int sentPerShown;
    };
    // fps and frames sent per frame shown; the last case sends three per tick, so the view shows
    // ten a second while the rate must still read 30.
    const Case cases[] = {{5, 1}, {10, 1}, {15, 1}, {30, 1}, {60, 1}, {30, 3}};
    const cv::Size size(16, 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fps) + " fps, " + std::to_string(c.sentPerShown) + " sent per frame shown");
        Open(V4L2_PIX_FMT_YUYV, size);
        // The spacing of the timestamps, e.g. 33,333,333 ns at 30 fps.
        const auto period = std::chrono::nanoseconds(static_cast<long long>(1e9 / c.fps));
        std::chrono::nanoseconds timestamp = 5000s;
        // Goes on until a rate appears, at most 400 rounds, so the test does not depend on how
        // many frames the window needs before it shows one.
        for (int round = 0; round < 400 && RateText().isEmpty(); ++round) {
            // The view takes the newest of them; a frame without a buffer is lost, as a camera's is.
            ASSERT_TRUE(kernel->WaitUntilQueued(kNode, 2));
            for (int i = 0; i < c.sentPerShown; ++i)
                kernel->DeliverFrame(kNode, Yuyv(size, 90), 0, timestamp += period);
            ASSERT_TRUE(Part<FrameLoop>(*form).Worker()->WaitForFinished(5s));
            form->Timer1Timer();
        }
        const double rate = NumberIn(RateText());
        // Within 2 %: at 30 fps, from 29.4 to 30.6, and an interval of 33.33 mS within 0.67 mS.
        EXPECT_NEAR(rate, c.fps, c.fps * 0.02) << RateText().toStdString();
        EXPECT_NEAR(NumberIn(Panel(1)), 1000.0 / c.fps, 1000.0 / c.fps * 0.02) << Panel(1).toStdString();
        // Stopping clears both the rate label and the interval panel.
        form->btnStopClick(Widget<QPushButton>(*form, "btnStop"));
        EXPECT_EQ(RateText(), QString()) << "no rate once capture stopped";
        EXPECT_EQ(Panel(1), QString());
        form.reset();
    }
}

} // namespace
} // namespace lensorva::test
