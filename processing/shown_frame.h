// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <opencv2/core/mat.hpp>

namespace lensorva {

// The frame loop as the view and the remote control see it.
class IShownFrame {
public:
    virtual ~IShownFrame() = default;
    // The newest frame shown, oriented and not filtered; empty when there is none.
    virtual const cv::Mat& Frame() const = 0;
    // True while frames are being shown (capture runs and the live view is not held).
    virtual bool Live() const = 0;
    // Holds the live view while a modal dialog is open, and lets it go on; a frame
    // finished meanwhile is shown on resuming.
    virtual void PauseLive() = 0;
    virtual void ResumeLive() = 0;
};

} // namespace lensorva
