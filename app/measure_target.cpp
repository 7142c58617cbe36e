// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/measure_target.h"

#include "camera/control_panel_controller.h"
#include "ipc/remote_target.h"
#include "view/measurements_controller.h"

namespace lensorva {

uint64_t WindowMeasureTarget::RequestMeasurement()
{
    // Tickets and measurements pass straight through to the measurements controller.
    return FMeasurements.RequestMeasurement();
}

std::optional<FrameMeasurement> WindowMeasureTarget::MeasurementFor(uint64_t ticket) const
{
    return FMeasurements.MeasurementFor(ticket);
}

bool WindowMeasureTarget::CameraBound() const
{
    // A bound camera index is zero or more; a negative index means none is bound.
    return FPanel.BoundCamera() >= 0;
}

std::optional<ControlRange> WindowMeasureTarget::FocusRange()
{
    const auto& controls = FPanel.CameraControl();
    // Without the camera's control interface there is no range, and the result is std::nullopt
    // instead of a call.
    return controls ? controls->GetRange(CameraControl_Focus) : std::nullopt;
}

void WindowMeasureTarget::SetFocusManual()
{
    FRemote.WriteAutoMode(RemoteControlGroup::CameraControl, CameraControl_Focus, false);
}

void WindowMeasureTarget::WriteFocus(int value)
{
    FRemote.WriteValue(RemoteControlGroup::CameraControl, CameraControl_Focus, value);
}

std::optional<ControlState> WindowMeasureTarget::FocusState()
{
    // The state is read through the remote target, but RestoreFocus writes it back through the
    // panel's row.
    return FRemote.DeviceState(RemoteControlGroup::CameraControl, CameraControl_Focus);
}

void WindowMeasureTarget::RestoreFocus(const ControlState& state)
{
    FPanel.RestoreRow(true, CameraControl_Focus, state);
}

std::string WindowMeasureTarget::BoundCameraId() const
{
    return FPanel.BoundCameraId();
}

} // namespace lensorva
