// The frame timer: take the newest frame, orient, filter, show.
#include "app/Unit1.h"

#include "app/status_bar.h"
#include "platform/capture_stream.h"
#include "platform/tick_count.h"
#include "processing/image_process.h"
#include "view/view_image.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <opencv2/core.hpp>

#include <typeinfo>

namespace lensorva {

namespace {

// One log line for an error: OpenCV's own description (not its long function
// signature), its lines joined and its "> " quoting dropped.
QString OneLineError(const std::exception& error)
{
    QString text;
    if (const auto* cvError = dynamic_cast<const cv::Exception*>(&error); cvError && !cvError->err.empty())
        text = QString::fromStdString(cvError->err);
    else
        text = QString::fromLocal8Bit(error.what());
    QStringList parts;
    for (QString line : text.split(u'\n')) {
        line = line.trimmed();
        if (line.startsWith(u'>'))
            line = line.mid(1).trimmed();
        if (!line.isEmpty())
            parts << line;
    }
    return parts.join(u' ');
}

} // namespace

void TForm1::Timer1Timer()
{
    // The capture thread grabs; a tick only takes what it has. No stream at all
    // counts as a stream without frames.
    const auto result = FCapture ? FCapture->takeFrame(FFrame) : ICaptureStream::FrameResult::Ended;
    if (result == ICaptureStream::FrameResult::NoNewFrame)
        return;
    // What the stream met on its way (a format the camera changed, one it cannot show).
    while (auto message = FBackend->takeError())
        AddLog(QString::fromStdString(*message));
    if (result == ICaptureStream::FrameResult::Ended) {
        FFrame.release();
        ShowNoFrame();
        return;
    }
    // Qt must not see an exception; a failing filter is reported and the next
    // tick tries again.
    try {
        ShowFrame();
    } catch (const std::exception& error) {
        ReportTickError(OneLineError(error));
    } catch (...) {
        ReportTickError(QStringLiteral("unknown error"));
    }
}

void TForm1::ShowFrame()
{
    RenderFrame(FFrame, FlipMode, FilterMode, image1->Picture());

    const QSize size = ZoomedSize(FFrame.cols, FFrame.rows, ZoomFactor);
    if (image1->size() != size)
        image1->resize(size);
    image1->update();

    if (const auto mean = FFrameTiming.AddFrame(GetTickCount()))
        StatusBar1->setPanelText(1, MeanIntervalText(*mean));
    FLastTickError.clear();
}

void TForm1::ShowNoFrame()
{
    StatusBar1->setPanelText(1, QString::number(GetTickCount()));
    QImage& picture = image1->Picture();
    if (!picture.isNull()) {
        picture.fill(Qt::white);
        image1->update();
    }
    Timer1->stop();
}

void TForm1::ReportTickError(const QString& message)
{
    if (message == FLastTickError)
        return;
    FLastTickError = message;
    AddLog(QStringLiteral("Frame processing error: ") + message);
}

void TForm1::Normal1Click(QObject* Sender)
{
    auto* item = qobject_cast<QAction*>(Sender);
    if (!item)
        throw std::bad_cast();
    item->setChecked(true);
    Image2->setDefaultAction(item);
    FlipMode = Tag(item);
}

void TForm1::NormalColor1Click(QObject* Sender)
{
    auto* item = qobject_cast<QAction*>(Sender);
    if (!item)
        throw std::bad_cast();
    FilterMode = Tag(item);
}

} // namespace lensorva
