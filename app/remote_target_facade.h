#pragma once

#include "ipc/remote_control.h"
#include "ipc/remote_target.h"

namespace lensorva {

class IShownFrame;
class TForm1;
struct TForm1Options;

// The remote control's target, as the window offers it: each operation is the
// window's own action or widget change.
class WindowRemoteTarget final : public IRemoteTarget {
public:
    WindowRemoteTarget(TForm1& window, const IShownFrame& frames) : FWindow(window), FFrames(frames) {}

    QStringList FormatItems() const override;
    void SelectFormat(int index) override;
    void StopCapture() override;
    void StartCapture() override;
    void WriteValueThenMoveSlider(RemoteControlGroup group, int property, int value) override;
    void SetAutoBox(RemoteControlGroup group, int property, bool automatic) override;
    void WriteAutoWithSliderValue(RemoteControlGroup group, int property, bool automatic) override;
    void ResetToDefaults() override;
    bool SaveControlValues(const QString& path, QString& error) override;
    bool LoadControlValues(const QString& path, QString& error) override;
    const cv::Mat& ShownFrame() const override;

private:
    // The control write of the group's window method.
    void WriteControl(RemoteControlGroup group, int property, int value, bool automatic);

    TForm1& FWindow;
    const IShownFrame& FFrames;
};

// The remote control's settings among the window's.
RemoteControlOptions RemoteOptionsFor(const TForm1Options& options);

} // namespace lensorva
