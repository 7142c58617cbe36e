// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QSize>

namespace lensorva {

// Where the frame loop puts what it finished: the view.
class IFrameDisplay {
public:
    virtual ~IFrameDisplay() = default;
    // A finished frame of `frameSize` (the oriented frame's; a picture decoded for a
    // view zoomed out is smaller): the view sizes itself for it at the current zoom,
    // and takes `picture` when there is a new one, by swapping, so that its previous
    // picture goes back for reuse; nullptr leaves the shown picture as it is.
    virtual void ShowPicture(QImage* picture, QSize frameSize) = 0;
    // No frame: the shown picture, if any, turns white.
    virtual void ShowNoPicture() = 0;
    // The zoom the picture is shown at; frames for a view zoomed out may be decoded smaller.
    virtual double ViewZoom() const { return 1.0; }
};

} // namespace lensorva
