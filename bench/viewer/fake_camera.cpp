// The whole-program measurement on a camera that sends real frames (scripts/bench-view.sh
// mjpg and yuyv modes): the same frames, paced at FPS, either shown by the program's
// window on the fake V4L2 kernel ("program"), or by the least a viewer can do with
// them ("viewer": a plain TurboJPEG decode or the colour conversion to BGR, then cvtColor into a
// 32-bit picture and a blit, on the GUI thread).
// Usage: lensorva_fake_camera program|viewer MJPG|YUYV WIDTH HEIGHT FPS
#include "app/Unit1.h"
#include "camera/format_list_box.h"
#include "camera_scene.h"
#include "platform/v4l2/v4l2_backend.h"
#include "support/fake_v4l2.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <linux/videodev2.h>
#include <opencv2/imgproc.hpp>

#include <chrono>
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
    std::jthread camera([&](std::stop_token stop) {
        auto next = std::chrono::steady_clock::now();
        while (!stop.stop_requested()) {
            next += interval;
            std::this_thread::sleep_until(next);
            kernel->DeliverFrame("/dev/video0", bytes);
        }
    });
    const int result = app.exec();
    camera.request_stop();
    return result;
}
