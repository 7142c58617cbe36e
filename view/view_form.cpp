// Zoom with the wheel, scrolling by dragging, the pixel read-out, and the window's
// key-up handler.
#include "app/Unit1.h"

#include "app/status_bar.h"
#include "processing/frame_loop.h"
#include "view/image_export.h"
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

void TForm1::ConnectViewEvents()
{
    // Wheel turns go to FormMouseWheel, whose Handled result is handed back to the filter;
    // released keys go to FormKeyUp.
    new TWindowInputFilter(
        this,
        [this](int delta, Qt::MouseButtons buttons, QPoint globalPosition) {
            bool handled = false;
            FormMouseWheel(this, buttons, delta, globalPosition, handled);
            return handled;
        },
        [this](int key, Qt::KeyboardModifiers modifiers) { FormKeyUp(this, key, modifiers); });
    connect(image1, &TViewImage::MouseMoved, this,
            [this](QPoint position, Qt::MouseButtons buttons) { image1MouseMove(image1, buttons, position.x(), position.y()); });
    connect(image1, &TViewImage::DragOver, this, [this](QPoint position, TDragState state) {
        bool accept = true;
        image1DragOver(image1, image1, position.x(), position.y(), state, accept);
    });
}

void TForm1::FormMouseWheel(QObject*, Qt::MouseButtons Shift, int WheelDelta, const QPoint& MousePos, bool& Handled)
{
    // The coordinates panel first shows the mouse's screen position, even when the wheel turns
    // outside the view.
    StatusBar1->setPanelText(kCoordinatesPanel, CoordinatesText(MousePos.x(), MousePos.y()));
    QWidget* client = ScrollBox1->viewport();
    const QPoint inBox = client->mapFromGlobal(MousePos);
    // Outside the viewport's client area Handled stays false and nothing zooms.
    if (!InClientArea(inBox, client->size()))
        return;
    Handled = true;
    // Touchpad gestures begin and end with no movement at all; that is no step.
    const int notches = WheelDelta / kWheelNotch;
    if (notches == 0)
        return;

    // The fractions under the mouse are read before the resize, so that picture point can be put
    // back under the mouse afterwards.
    const QPoint inImage = image1->mapFromGlobal(MousePos);
    const double rx = PositionFraction(inImage.x(), image1->width());
    const double ry = PositionFraction(inImage.y(), image1->height());
    // Holding the left or right button is passed on to ZoomAfterNotches, and the zoom panel then
    // reports a reset to 1:1.
    const bool buttonHeld = (Shift & (Qt::LeftButton | Qt::RightButton)) != 0;
    ZoomFactor = ZoomAfterNotches(ZoomFactor, notches, buttonHeld);
    if (buttonHeld)
        StatusBar1->setPanelText(kZoomPanel, QStringLiteral("reset to 1:1"));

    const cv::Mat& frame = FFrameLoop->Frame();
    if (frame.empty())
        return; // the next frame applies the factor
    const QSize size = ZoomedSize(frame.cols, frame.rows, ZoomFactor);
    image1->resize(size);
    // inBox is the mouse in viewport coordinates, so the point under the cursor stays under it
    // after the resize.
    ScrollBox1->horizontalScrollBar()->setValue(ScrollAfterZoom(size.width(), rx, inBox.x()));
    ScrollBox1->verticalScrollBar()->setValue(ScrollAfterZoom(size.height(), ry, inBox.y()));
}

void TForm1::image1DragOver(QObject* Sender, QObject*, int X, int Y, TDragState State, bool&)
{
    // X and Y are in the view's own coordinates, which move with the scrolling; so the distance
    // from the fixed start is what is left to scroll. Press at X 100, move right 10: X is 110, dx
    // is -10, the scroll value drops 10, and the grabbed point is back at X 100.
    if (State == TDragState::Enter) {
        DragOriginX = X;
        DragOriginY = Y;
    }
    const int dx = DragOriginX - X;
    const int dy = DragOriginY - Y;
    auto* view = qobject_cast<QWidget*>(Sender);
    // The view sits in the scroll area's viewport; the scroll area is the one above it.
    auto* box = view && view->parentWidget() ? qobject_cast<QScrollArea*>(view->parentWidget()->parentWidget()) : nullptr;
    // Without a scroll area two levels up, the drag scrolls nothing.
    if (!box)
        return;
    // The scroll bars keep their positions within range.
    QScrollBar* horizontal = box->horizontalScrollBar();
    QScrollBar* vertical = box->verticalScrollBar();
    horizontal->setValue(horizontal->value() + dx);
    vertical->setValue(vertical->value() + dy);
}

void TForm1::image1MouseMove(QObject*, Qt::MouseButtons, int X, int Y)
{
    int pixelX = 0;
    int pixelY = 0;
    // The panel changes only when ImagePointToPixel reports success; otherwise it keeps its last
    // text.
    if (ImagePointToPixel(image1, X, Y, pixelX, pixelY))
        StatusBar1->setPanelText(kCoordinatesPanel, CoordinatesText(pixelX, pixelY));
}

void TForm1::FormKeyUp(QObject*, int Key, Qt::KeyboardModifiers Shift)
{
    // The copy happens on key release, with Ctrl held; the keystroke is logged before the picture
    // is copied.
    if (Key == Qt::Key_C && (Shift & Qt::ControlModifier)) {
        AppendRawLog(QStringLiteral("Ctrl-C"));
        CopyImageToClipboard(image1);
    }
}

} // namespace lensorva
