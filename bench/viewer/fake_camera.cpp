// SPDX-License-Identifier: GPL-3.0-or-later
// The whole-program measurement on a camera that sends real frames (scripts/bench-view.sh
// mjpg and yuyv modes): the same frames, paced at FPS, either shown by the program's
// window on the fake V4L2 kernel ("program"), or by the least a viewer can do with
// them ("viewer": a plain TurboJPEG decode or the colour conversion to BGR, then cvtColor into a
// 32-bit picture and a blit, on the GUI thread).
// With RECORD_PATH the program also records (CODEC copy, h264 or ffv1) from the second
// second for SECONDS, then prints what the recording and the view got and quits
// (scripts/bench-record.sh). "none" as RECORD_PATH: the same run without recording.
// The camera cycles through 30 pictures of the scene moved a little each, so an encoder
// sees motion.
// Usage: lensorva_fake_camera program|viewer MJPG|YUYV WIDTH HEIGHT FPS [RECORD_PATH CODEC SECONDS]
#include "app/Unit1.h"
#include "camera/format_list_box.h"
#include "camera_scene.h"
#include "platform/v4l2/v4l2_backend.h"
#include "record/recording_controller.h"
#include "support/fake_v4l2.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QWidget>
#include <linux/videodev2.h>
#include <opencv2/imgproc.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

using lensorva::bench::CameraBytes;
using lensorva::bench::Scene;

class Viewer : public QWidget {
public:
    Viewer(const std::vector<uint8_t>& bytes, bool jpeg, cv::Size size) : bytes_(bytes), jpeg_(jpeg), size_(size)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    void Show()
    {
        if (jpeg_)
            decoder_.Decode(bytes_, frame_);
        else
            cv::cvtColor(cv::Mat(size_, CV_8UC2, const_cast<uint8_t*>(bytes_.data())), frame_, cv::COLOR_YUV2BGR_YUYV);
        if (picture_.width() != frame_.cols || picture_.height() != frame_.rows)
            picture_ = QImage(frame_.cols, frame_.rows, QImage::Format_RGB32);
        cv::Mat target(picture_.height(), picture_.width(), CV_8UC4, picture_.bits(),
                       static_cast<size_t>(picture_.bytesPerLine()));
        cv::cvtColor(frame_, target, cv::COLOR_BGR2BGRA);
        update();
    }

private:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        painter.drawImage(0, 0, picture_);
    }

    const std::vector<uint8_t>& bytes_;
    bool jpeg_;
    cv::Size size_;
    cv::Mat frame_;
    lensorva::bench::PlainJpegDecoder decoder_;
    QImage picture_;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 6)
        return 2;
    const bool program = std::strcmp(argv[1], "program") == 0;
    const bool jpeg = std::strcmp(argv[2], "MJPG") == 0;
    const cv::Size size(std::atoi(argv[3]), std::atoi(argv[4]));
    const auto interval = std::chrono::microseconds(1000000 / std::max(1, std::atoi(argv[5])));
    const cv::Mat scene = Scene(size);
    const std::vector<uint8_t> bytes = CameraBytes(scene, jpeg);
    const bool measuring = argc >= 9;
    std::vector<std::vector<uint8_t>> moving;
    if (measuring)
        for (int n = 0; n < 30; ++n) {
            cv::Mat moved;
            const cv::Mat shift = (cv::Mat_<double>(2, 3) << 1, 0, 4 * n, 0, 1, 2 * n);
            cv::warpAffine(scene, moved, shift, size, cv::INTER_NEAREST, cv::BORDER_REFLECT);
            moving.push_back(CameraBytes(moved, jpeg));
        }

    if (!program) {
        Viewer viewer(bytes, jpeg, size);
        viewer.setWindowTitle(QStringLiteral("minimal viewer"));
        viewer.resize(1900, 1040);
        viewer.show();
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, &viewer, [&viewer] { viewer.Show(); });
        timer.start(static_cast<int>(interval.count() / 1000));
        return app.exec();
    }

    auto kernel = std::make_shared<lensorva::test::FakeV4l2>();
    lensorva::test::FakeV4l2::FrameSize frameSize;
    frameSize.width = static_cast<uint32_t>(size.width);
    frameSize.height = static_cast<uint32_t>(size.height);
    const uint32_t fourcc = jpeg ? V4L2_PIX_FMT_MJPEG : V4L2_PIX_FMT_YUYV;
    kernel->Add("/dev/video0", lensorva::test::FakeV4l2::CaptureNode("Fake Camera", {{fourcc, {frameSize}}}));
    lensorva::TForm1 form(std::make_shared<lensorva::v4l2::Backend>(kernel));
    form.show();
    form.findChild<lensorva::TFormatListBox*>(QStringLiteral("lbDetail"))->SetItemIndex(0);
    form.Action_StartExecute(form.findChild<QPushButton*>(QStringLiteral("btnStart")));
    // The camera: a frame every interval, into whatever buffer the driver has queued.
    std::atomic<uint64_t> sent{0};
    std::jthread camera([&](std::stop_token stop) {
        auto next = std::chrono::steady_clock::now();
        while (!stop.stop_requested()) {
            next += interval;
            std::this_thread::sleep_until(next);
            const uint64_t n = sent.load();
            if (kernel->DeliverFrame("/dev/video0", moving.empty() ? bytes : moving[n % moving.size()]))
                sent = n + 1;
        }
    });
    if (measuring) {
        const QString path = QString::fromLocal8Bit(argv[6]);
        const std::optional<lensorva::RecordCodec> codec = lensorva::RecordCodecOfName(argv[7]);
        const int seconds = std::atoi(argv[8]);
        auto* recording = form.findChild<lensorva::RecordingController*>();
        auto* status = form.findChild<QStatusBar*>();
        static uint64_t sentAtStart = 0;
        QTimer::singleShot(1000, &form, [&, path, codec] {
            sentAtStart = sent.load();
            if (path != QLatin1String("none")) {
                lensorva::RecordingChoice choice;
                choice.path = path;
                choice.codec = codec;
                const auto outcome = recording->Start(choice);
                if (!outcome.error.isEmpty())
                    std::fprintf(stderr, "recording: %s\n", outcome.error.toLocal8Bit().constData());
            }
        });
        QTimer::singleShot(1000 + seconds * 1000, &form, [&] {
            auto* rate = status->findChild<QLabel*>(QStringLiteral("StatusBar1FrameRate"));
            const QString shown = rate ? rate->text() : QString();
            const uint64_t camera = sent.load() - sentAtStart;
            if (recording->Recording()) {
                const auto outcome = recording->Stop();
                std::printf("camera sent %llu frames; recorded %llu, dropped %llu, %.3f s, %llu bytes; view %s\n",
                            static_cast<unsigned long long>(camera),
                            static_cast<unsigned long long>(outcome.stats.frames),
                            static_cast<unsigned long long>(outcome.stats.dropped), outcome.stats.durationSeconds,
                            static_cast<unsigned long long>(outcome.stats.bytes), shown.toLocal8Bit().constData());
            } else {
                std::printf("camera sent %llu frames; not recorded; view %s\n", static_cast<unsigned long long>(camera),
                            shown.toLocal8Bit().constData());
            }
            std::fflush(stdout);
            QApplication::quit();
        });
    }
    const int result = app.exec();
    camera.request_stop();
    return result;
}
