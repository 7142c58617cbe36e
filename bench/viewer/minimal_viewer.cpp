// SPDX-License-Identifier: GPL-3.0-or-later
// The baseline of the whole-program benchmark (scripts/bench-view.sh): the least a
// viewer of the same simulated camera can do. Each frame is converted once to 32
// bits (cv::cvtColor BGR -> BGRA into the picture) and blitted; nothing else.
// Usage: lensorva_minimal_viewer CAMERAS.json CAMERA-NAME WIDTH HEIGHT
#include "platform/simulated/simulated_stream.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <opencv2/imgproc.hpp>

#include <cstdlib>

namespace {

class Viewer : public QWidget {
public:
    explicit Viewer(lensorva::ICaptureStream& stream) : stream_(stream)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        // The stream's thread announces a frame; the GUI thread takes and converts it.
        stream_.SetFrameReadyCallback([this] {
            QMetaObject::invokeMethod(
                this, [this] { Show(); }, Qt::QueuedConnection);
        });
    }

private:
    void Show()
    {
        if (stream_.TakeFrame(frame_) != lensorva::ICaptureStream::FrameResult::Frame)
            return;
        if (picture_.width() != frame_.cols || picture_.height() != frame_.rows)
            picture_ = QImage(frame_.cols, frame_.rows, QImage::Format_RGB32);
        cv::Mat target(picture_.height(), picture_.width(), CV_8UC4, picture_.bits(),
                       static_cast<size_t>(picture_.bytesPerLine()));
        cv::cvtColor(frame_, target, cv::COLOR_BGR2BGRA);
        update();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        painter.drawImage(0, 0, picture_);
    }

    lensorva::ICaptureStream& stream_;
    cv::Mat frame_;
    QImage picture_;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 5)
        return 2;
    lensorva::simulated::StreamSource source;
    source.configPath = argv[1];
    source.name = argv[2];
    lensorva::simulated::Stream stream(source);
    stream.Configure({std::nullopt, {}, lensorva::FrameSize{std::atoi(argv[3]), std::atoi(argv[4])}, std::nullopt});
    Viewer viewer(stream);
    viewer.setWindowTitle(QStringLiteral("minimal viewer"));
    viewer.resize(1900, 1040);
    viewer.show();
    stream.Start();
    return app.exec();
}
