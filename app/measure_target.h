// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ipc/remote_measure.h"

namespace lensorva {

class ControlPanelController;
class IRemoteTarget;
class MeasurementsController;

// The measuring commands' target, as the window offers it: measurements from the
// measurements controller, Focus through the same paths as a request's Focus members.
class WindowMeasureTarget final : public IMeasureTarget {
public:
    WindowMeasureTarget(MeasurementsController& measurements, ControlPanelController& panel, IRemoteTarget& remote)
        : FMeasurements(measurements), FPanel(panel), FRemote(remote)
    {
    }

    uint64_t RequestMeasurement() override;
    std::optional<FrameMeasurement> MeasurementFor(uint64_t ticket) const override;
    bool CameraBound() const override;
    std::optional<ControlRange> FocusRange() override;
    void SetFocusManual() override;
    void WriteFocus(int value) override;
    std::optional<ControlState> FocusState() override;
    void RestoreFocus(const ControlState& state) override;
    std::string BoundCameraId() const override;

private:
    MeasurementsController& FMeasurements;
    ControlPanelController& FPanel;
    IRemoteTarget& FRemote;
};

} // namespace lensorva
