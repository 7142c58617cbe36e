// SPDX-License-Identifier: GPL-3.0-or-later
// Zooming from the keyboard.
#include "view/view_controller.h"

#include "processing/frame_timing.h"
#include "processing/shown_frame.h"
#include "view/view_image.h"
#include "view/zoom.h"

#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>

namespace lensorva {

void ViewController::ZoomBySteps(int steps)
{
    // The loop runs at most 50 times whatever the size of `steps`, and each pass gives ZoomKeyStep
    // the signed `steps` as it stands; zero steps leave the factor unchanged but still zoom around
    // the centre.
    double zoom = FZoomFactor;
    for (int i = 0; i < std::min(std::abs(steps), 50); ++i)
        zoom = ZoomKeyStep(zoom, steps);
    ZoomAroundCentre(zoom);
}

void ViewController::ZoomToActualSize()
{
    ZoomAroundCentre(1.0);
}

void ViewController::ZoomAroundCentre(double zoom)
{
    // The picture point in the middle of the visible part stays there.
    QWidget* client = FBox.viewport();
    const QPoint centre(client->width() / 2, client->height() / 2);
    // The fractions are read before EndFit and the resize, because both can move the picture under
    // the viewport's centre.
    const QPoint inImage = FImage.mapFrom(client, centre);
    const double rx = PositionFraction(inImage.x(), FImage.width());
    const double ry = PositionFraction(inImage.y(), FImage.height());
    // Zooming from a key ends any fit, so the next viewport resize does not put the fitted factor
    // back.
    EndFit();
    FZoomFactor = zoom;
    ShowZoom();
    const cv::Mat& frame = FShown.Frame();
    if (frame.empty())
        return; // the next frame applies the factor
    const QSize size = ZoomedSize(frame.cols, frame.rows, FZoomFactor);
    FImage.resize(size);
    // The scroll values come from each fraction and the centre's offset in the viewport, so the
    // same picture point returns to the middle.
    FBox.horizontalScrollBar()->setValue(ScrollAfterZoom(size.width(), rx, centre.x()));
    FBox.verticalScrollBar()->setValue(ScrollAfterZoom(size.height(), ry, centre.y()));
}

} // namespace lensorva
