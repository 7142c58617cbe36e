// Zoom with the wheel, scrolling by dragging, the pixel read-out, and showing
// the frames the frame loop finished.
#include "view/view_controller.h"

#include "platform/status_panels.h"
#include "processing/frame_timing.h"
#include "processing/image_to_bitmap.h"
#include "processing/shown_frame.h"
#include "view/pixel_readout.h"
#include "view/view_image.h"
#include "view/window_input_filter.h"
#include "view/zoom.h"

#include <QScrollArea>
#include <QScrollBar>

namespace lensorva {

namespace {

constexpr int kCoordinatesPanel = 0;
constexpr int kZoomPanel = 2;

QString CoordinatesText(int x, int y)
{
    return QStringLiteral("[%1,%2]").arg(x).arg(y);
}

} // namespace

ViewController::ViewController(QWidget& window, TViewImage& image, QScrollArea& box, IStatusPanels& status,
                               ILogSink& log, IShownFrame& shown, SaveDialogRunner runSaveDialog)
    : QObject(&window), window_(window), image_(image), box_(box), status_(status), log_(log), shown_(shown),
      runSaveDialog_(std::move(runSaveDialog))
{
    setObjectName(QStringLiteral("ViewController"));
    auto* filter = new TWindowInputFilter(
        &window, [this](int delta, Qt::MouseButtons buttons, QPoint globalPosition) {
            return Wheel(buttons, delta, globalPosition);
        },
        [this](int key, Qt::KeyboardModifiers modifiers) { KeyUp(key, modifiers); });
    // The filter calls into this controller: it goes when the controller does.
    filter->setParent(this);
    // A picture decoded smaller than its frame (zoomed out) is saved and copied at
    // the frame's size: the frame, unfiltered then, is that picture whole.
    image_.SetWholePicture([this] {
        QImage bitmap;
        const cv::Mat& frame = shown_.Frame();
        IplImageToBitmap(&bitmap, &frame);
        return bitmap;
    });
    connect(&image_, &TViewImage::MouseMoved, this,
            [this](QPoint position, Qt::MouseButtons) { MouseMove(position.x(), position.y()); });
    connect(&image_, &TViewImage::DragOver, this,
            [this](QPoint position, TDragState state) { DragOver(&image_, position.x(), position.y(), state); });
}

ViewController::~ViewController() = default;

void ViewController::Start()
{
    zoomFactor_ = 1.0;
    image_.resize(0, 0);
}

bool ViewController::Wheel(Qt::MouseButtons buttons, int delta, QPoint mousePos)
{
    status_.setPanelText(kCoordinatesPanel, CoordinatesText(mousePos.x(), mousePos.y()));
    QWidget* client = box_.viewport();
    const QPoint inBox = client->mapFromGlobal(mousePos);
    if (!InClientArea(inBox, client->size()))
        return false;
    // Touchpad gestures begin and end with no movement at all; that is no step.
    const int notches = delta / kWheelNotch;
    if (notches == 0)
        return true;

    const QPoint inImage = image_.mapFromGlobal(mousePos);
    const double rx = PositionFraction(inImage.x(), image_.width());
    const double ry = PositionFraction(inImage.y(), image_.height());
    const bool buttonHeld = (buttons & (Qt::LeftButton | Qt::RightButton)) != 0;
    zoomFactor_ = ZoomAfterNotches(zoomFactor_, notches, buttonHeld);
    if (buttonHeld)
        status_.setPanelText(kZoomPanel, tr("reset to 1:1"));

    const cv::Mat& frame = shown_.Frame();
    if (frame.empty())
        return true; // the next frame applies the factor
    const QSize size = ZoomedSize(frame.cols, frame.rows, zoomFactor_);
    image_.resize(size);
    box_.horizontalScrollBar()->setValue(ScrollAfterZoom(size.width(), rx, inBox.x()));
    box_.verticalScrollBar()->setValue(ScrollAfterZoom(size.height(), ry, inBox.y()));
    return true;
}

void ViewController::DragOver(QObject* sender, int x, int y, TDragState state)
{
    if (state == TDragState::Enter)
        dragOrigin_ = QPoint(x, y);
    const int dx = dragOrigin_.x() - x;
    const int dy = dragOrigin_.y() - y;
    auto* view = qobject_cast<QWidget*>(sender);
    // The view sits in the scroll area's viewport; the scroll area is the one above it.
    auto* box = view && view->parentWidget() ? qobject_cast<QScrollArea*>(view->parentWidget()->parentWidget()) : nullptr;
    if (!box)
        return;
    // The scroll bars keep their positions within range.
    QScrollBar* horizontal = box->horizontalScrollBar();
    QScrollBar* vertical = box->verticalScrollBar();
    horizontal->setValue(horizontal->value() + dx);
    vertical->setValue(vertical->value() + dy);
}

void ViewController::MouseMove(int x, int y)
{
    int pixelX = 0;
    int pixelY = 0;
    if (ImagePointToPixel(&image_, x, y, pixelX, pixelY))
        status_.setPanelText(kCoordinatesPanel, CoordinatesText(pixelX, pixelY));
}

void ViewController::ShowPicture(QImage* picture, QSize frameSize)
{
    if (picture)
        image_.SwapPicture(*picture, frameSize);
    const QSize size = ZoomedSize(frameSize.width(), frameSize.height(), zoomFactor_);
    if (image_.size() != size)
        image_.resize(size);
    image_.update();
}

void ViewController::ShowNoPicture()
{
    if (!image_.DisplayPicture().isNull()) {
        image_.FillPicture(Qt::white);
        image_.update();
    }
}

} // namespace lensorva
