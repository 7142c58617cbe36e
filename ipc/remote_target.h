// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/camera_controls.h"

#include <QString>
#include <QStringList>
#include <opencv2/core/mat.hpp>

#include <optional>

namespace lensorva {

// The two control groups of the panel; a property is the catalogue index within its group.
enum class RemoteControlGroup { VideoProcAmp, CameraControl };

// What a remote request acts on: the capture, the format list, the control panel, the
// control values files and the shown frame. Each operation does what the operator's
// own action does, with its handlers, log lines and device writes.
class IRemoteTarget {
public:
    virtual ~IRemoteTarget() = default;

    // The format list's item texts, in list order.
    virtual QStringList FormatItems() const = 0;
    virtual void SelectFormat(int index) = 0;
    virtual void StopCapture() = 0;
    virtual void StartCapture() = 0;

    // The property's new value: clamped to the control's range and snapped to its step
    // first, shown in its row, and written to the device once (in manual mode where the
    // row offers the choice).
    virtual void WriteValue(RemoteControlGroup group, int property, int value) = 0;
    // The property's new auto mode: shown in its row and written once, with the value the
    // row shows.
    virtual void WriteAutoMode(RemoteControlGroup group, int property, bool automatic) = 0;
    // Sets every control to its device default, as the reset action does.
    virtual void ResetToDefaults() = 0;

    // The bound camera's control values to or from a file; false with the reason in `error`.
    virtual bool SaveControlValues(const QString& path, QString& error) = 0;
    virtual bool LoadControlValues(const QString& path, QString& error) = 0;

    // The newest frame shown, oriented and not filtered; empty when there is none.
    virtual const cv::Mat& ShownFrame() const = 0;

    // The value and mode the device holds now for the property; nullopt when it cannot be read.
    virtual std::optional<ControlState> DeviceState(RemoteControlGroup group, int property)
    {
        (void)group;
        (void)property;
        return std::nullopt;
    }
    // False when a camera is bound but its device has gone (unplugged): writes meant for
    // it reach nothing.
    virtual bool BoundCameraGone() { return false; }
    // Chooses the current format's offered rate nearest `framesPerSecond` and restarts a
    // running capture with it; the rate the capture runs at then (or will run at), nullopt
    // when the format offers none.
    virtual std::optional<double> SelectFrameRate(double framesPerSecond)
    {
        (void)framesPerSecond;
        return std::nullopt;
    }
};

} // namespace lensorva
