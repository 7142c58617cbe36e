// SPDX-License-Identifier: GPL-3.0-or-later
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

#include <QAction>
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
                               ILogSink& log, IShownFrame& shown)
    : QObject(&window), FImage(image), FBox(box), FStatus(status), FLog(log), FShown(shown)
{
    setObjectName(QStringLiteral("ViewController"));
    auto* filter = new TWindowInputFilter(
        &window,
        [this](int delta, Qt::MouseButtons buttons, QPoint globalPosition) {
            return Wheel(buttons, delta, globalPosition);
        },
        [this](int key, Qt::KeyboardModifiers modifiers) { KeyUp(key, modifiers); });
    // The filter calls into this controller: it goes when the controller does.
    filter->setParent(this);
    // A picture decoded smaller than its frame (zoomed out) is saved and copied at
    // the frame's size: the frame, unfiltered then, is that picture whole.
    FImage.SetWholePicture([this] {
        QImage bitmap;
        const cv::Mat& frame = FShown.Frame();
        IplImageToBitmap(&bitmap, &frame);
        return bitmap;
    });
    connect(&FImage, &TViewImage::MouseMoved, this,
            [this](QPoint position, Qt::MouseButtons) { MouseMove(position.x(), position.y()); });
    connect(&FImage, &TViewImage::DragOver, this,
            [this](QPoint position, TDragState state) { DragOver(&FImage, position.x(), position.y(), state); });
    connect(&FImage, &TViewImage::PointerLeft, this, &ViewController::PointerLeft);

    FFitAction = new QAction(tr("&Fit to Window"), this);
    FFitAction->setObjectName(QStringLiteral("FitToWindow1"));
    FFitAction->setCheckable(true);
    FFitAction->setShortcut(QKeySequence(Qt::Key_F));
    FFitAction->setToolTip(tr("Show the whole picture, scaled to the view"));
    connect(FFitAction, &QAction::triggered, this, [this](bool checked) { SetFit(checked); });
    window.addAction(FFitAction);
    // A fitted picture follows the view's size.
    FBox.viewport()->installEventFilter(this);
}

ViewController::~ViewController() = default;

void ViewController::WatchWindow(QWidget& window)
{
    // A child of that window: it goes with it.
    new TWindowInputFilter(
        &window,
        [this](int delta, Qt::MouseButtons buttons, QPoint globalPosition) {
            return Wheel(buttons, delta, globalPosition);
        },
        [this](int key, Qt::KeyboardModifiers modifiers) { KeyUp(key, modifiers); });
}

void ViewController::Start()
{
    FZoomFactor = 1.0;
    FImage.resize(0, 0);
    ShowZoom();
}

bool ViewController::Wheel(Qt::MouseButtons buttons, int delta, QPoint mousePos)
{
    FStatus.SetPanelText(kCoordinatesPanel, CoordinatesText(mousePos.x(), mousePos.y()));
    QWidget* client = FBox.viewport();
    const QPoint inBox = client->mapFromGlobal(mousePos);
    if (!InClientArea(inBox, client->size()))
        return false;
    // Touchpad gestures begin and end with no movement at all; that is no step.
    const int notches = delta / kWheelNotch;
    if (notches == 0)
        return true;

    const QPoint inImage = FImage.mapFromGlobal(mousePos);
    const double rx = PositionFraction(inImage.x(), FImage.width());
    const double ry = PositionFraction(inImage.y(), FImage.height());
    const bool buttonHeld = (buttons & (Qt::LeftButton | Qt::RightButton)) != 0;
    // Zooming a fitted picture starts from the fitted factor and ends fitting.
    EndFit();
    FZoomFactor = ZoomAfterNotches(FZoomFactor, notches, buttonHeld);
    if (buttonHeld)
        FStatus.SetPanelText(kZoomPanel, tr("reset to 1:1"));
    ShowZoom();

    const cv::Mat& frame = FShown.Frame();
    if (frame.empty())
        return true; // the next frame applies the factor
    const QSize size = ZoomedSize(frame.cols, frame.rows, FZoomFactor);
    FImage.resize(size);
    FBox.horizontalScrollBar()->setValue(ScrollAfterZoom(size.width(), rx, inBox.x()));
    FBox.verticalScrollBar()->setValue(ScrollAfterZoom(size.height(), ry, inBox.y()));
    return true;
}

void ViewController::DragOver(QObject* sender, int x, int y, TDragState state)
{
    if (state == TDragState::Enter)
        FDragOrigin = QPoint(x, y);
    const int dx = FDragOrigin.x() - x;
    const int dy = FDragOrigin.y() - y;
    auto* view = qobject_cast<QWidget*>(sender);
    // The view sits in the scroll area's viewport; the scroll area is the one above it.
    auto* box =
        view && view->parentWidget() ? qobject_cast<QScrollArea*>(view->parentWidget()->parentWidget()) : nullptr;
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
    if (!FImage.rect().contains(x, y)) {
        // Off the picture (a drag carries the mouse out): no pixel is under it.
        PointerLeft();
        return;
    }
    int pixelX = 0;
    int pixelY = 0;
    // On the picture's last magnified pixels the rounded position falls outside: the
    // read-out stays as it was.
    if (ImagePointToPixel(&FImage, x, y, pixelX, pixelY)) {
        FReadPixel = QPoint(pixelX, pixelY);
        ShowReadout();
    }
}

void ViewController::PointerLeft()
{
    if (!FReadPixel)
        return;
    FReadPixel.reset();
    FStatus.SetPanelText(kCoordinatesPanel, QString());
}

void ViewController::ShowReadout()
{
    if (!FReadPixel)
        return;
    if (!QRect(QPoint(0, 0), FImage.FrameSize()).contains(*FReadPixel)) {
        // A smaller frame came (another format): that pixel is no longer under the mouse.
        PointerLeft();
        return;
    }
    const QImage& shown = FImage.DisplayPicture();
    if (shown.isNull()) {
        FStatus.SetPanelText(kCoordinatesPanel, CoordinatesText(FReadPixel->x(), FReadPixel->y()));
        return;
    }
    // The colour as shown: from the picture, which may be decoded smaller than the frame.
    const QPoint at = PicturePixelOf(*FReadPixel, FImage.FrameSize(), shown.size());
    FStatus.SetPanelText(kCoordinatesPanel, PixelReadoutText(*FReadPixel, shown.pixel(at)));
}

void ViewController::ShowPicture(QImage* picture, QSize frameSize)
{
    if (picture)
        FImage.SwapPicture(*picture, frameSize);
    if (FFitting) {
        const double fitted = FitZoom(frameSize, FBox.viewport()->size());
        if (fitted > 0 && fitted != FZoomFactor) {
            FZoomFactor = fitted;
            ShowZoom();
        }
    }
    const QSize size = ZoomedSize(frameSize.width(), frameSize.height(), FZoomFactor);
    if (FImage.size() != size)
        FImage.resize(size);
    FImage.update();
    // A still pointer over a live picture: its pixel's colour changes.
    if (picture)
        ShowReadout();
}

void ViewController::ShowNoPicture()
{
    if (!FImage.DisplayPicture().isNull()) {
        FImage.FillPicture(Qt::white);
        FImage.update();
    }
}

} // namespace lensorva
