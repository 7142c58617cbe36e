// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ipc/remote_control.h"
#include "ipc/remote_target.h"

namespace lensorva {

class CaptureController;
class ControlPanelController;
class FrameRateController;
class IShownFrame;
class TFormatListBox;
struct TForm1Options;

// The remote control's target, as the window offers it: each operation is what the
// operator's own action or widget change does, through the features' controllers.
class WindowRemoteTarget final : public IRemoteTarget {
public:
    WindowRemoteTarget(TFormatListBox& formats, CaptureController& capture, ControlPanelController& panel,
                       const IShownFrame& frames)
        : FFormats(formats), FCapture(capture), FPanel(panel), FFrames(frames)
    {
    }

    QStringList FormatItems() const override;
    void SelectFormat(int index) override;
    void StopCapture() override;
    void StartCapture() override;
    void WriteValue(RemoteControlGroup group, int property, int value) override;
    void WriteAutoMode(RemoteControlGroup group, int property, bool automatic) override;
    void ResetToDefaults() override;
    bool SaveControlValues(const QString& path, QString& error) override;
    bool LoadControlValues(const QString& path, QString& error) override;
    const cv::Mat& ShownFrame() const override;
    std::optional<ControlState> DeviceState(RemoteControlGroup group, int property) override;
    bool BoundCameraGone() override;
    std::optional<double> SelectFrameRate(double framesPerSecond) override;

    // The frame-rate choice "FrameRate" acts on; without it no rate is offered.
    void SetFrameRates(FrameRateController& rates) { FRates = &rates; }

private:
    TFormatListBox& FFormats;
    CaptureController& FCapture;
    ControlPanelController& FPanel;
    const IShownFrame& FFrames;
    FrameRateController* FRates = nullptr;
};

// The remote control's settings among the window's.
RemoteControlOptions RemoteOptionsFor(const TForm1Options& options);

} // namespace lensorva
