// Zooming from the keyboard.
#include "view/view_controller.h"

#include "processing/frame_timing.h"
#include "processing/shown_frame.h"
#include "view/view_image.h"
#include "view/zoom.h"

#include <QScrollArea>
#include <QScrollBar>

namespace lensorva {

void ViewController::ZoomBySteps(int steps)
{
    ZoomAroundCentre(ZoomAfterNotches(zoomFactor_, steps, false));
}

void ViewController::ZoomToActualSize()
{
    ZoomAroundCentre(1.0);
}

void ViewController::ZoomAroundCentre(double zoom)
{
    zoomFactor_ = zoom;
    const cv::Mat& frame = shown_.Frame();
    if (frame.empty())
        return; // the next frame applies the factor
    // The picture point in the middle of the visible part stays there.
    QWidget* client = box_.viewport();
    const QPoint centre(client->width() / 2, client->height() / 2);
    const QPoint inImage = image_.mapFrom(client, centre);
    const double rx = PositionFraction(inImage.x(), image_.width());
    const double ry = PositionFraction(inImage.y(), image_.height());
    const QSize size = ZoomedSize(frame.cols, frame.rows, zoomFactor_);
    image_.resize(size);
    box_.horizontalScrollBar()->setValue(ScrollAfterZoom(size.width(), rx, centre.x()));
    box_.verticalScrollBar()->setValue(ScrollAfterZoom(size.height(), ry, centre.y()));
}

} // namespace lensorva
