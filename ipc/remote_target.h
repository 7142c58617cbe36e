#pragma once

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

    // Writes `value` to the device as sent (not clamped), then moves the property's
    // slider to it: the slider clamps, and when it moves its change handler writes again.
    virtual void WriteValueThenMoveSlider(RemoteControlGroup group, int property, int value) = 0;
    // Checks or clears the property's auto box; its change handler writes when it changes.
    virtual void SetAutoBox(RemoteControlGroup group, int property, bool automatic) = 0;
    // Writes the auto flag with the value the property's slider shows (0 without a slider).
    virtual void WriteAutoWithSliderValue(RemoteControlGroup group, int property, bool automatic) = 0;
    // Sets every control to its device default, as the reset action does.
    virtual void ResetToDefaults() = 0;

    // The bound camera's control values to or from a file; false with the reason in `error`.
    virtual bool SaveControlValues(const QString& path, QString& error) = 0;
    virtual bool LoadControlValues(const QString& path, QString& error) = 0;

    // The newest frame shown, oriented and not filtered; empty when there is none.
    virtual const cv::Mat& ShownFrame() const = 0;

    // The value the device holds now for the property; nullopt when it cannot be read.
    virtual std::optional<int> DeviceValue(RemoteControlGroup group, int property)
    {
        (void)group;
        (void)property;
        return std::nullopt;
    }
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
