#include "app/measure_target.h"

#include "camera/control_panel_controller.h"
#include "ipc/remote_target.h"
#include "view/measurements_controller.h"

namespace lensorva {

uint64_t WindowMeasureTarget::RequestMeasurement()
{
    return FMeasurements.RequestMeasurement();
}

std::optional<FrameMeasurement> WindowMeasureTarget::MeasurementFor(uint64_t ticket) const
{
    return FMeasurements.MeasurementFor(ticket);
}

bool WindowMeasureTarget::CameraBound() const
{
    return FPanel.BoundCamera() >= 0;
}

std::optional<ControlRange> WindowMeasureTarget::FocusRange()
{
    const auto& controls = FPanel.CameraControl();
    return controls ? controls->GetRange(CameraControl_Focus) : std::nullopt;
}

void WindowMeasureTarget::SetFocusManual()
{
    FRemote.SetAutoBox(RemoteControlGroup::CameraControl, CameraControl_Focus, false);
    FRemote.WriteAutoWithSliderValue(RemoteControlGroup::CameraControl, CameraControl_Focus, false);
}

void WindowMeasureTarget::WriteFocus(int value)
{
    FRemote.WriteValueThenMoveSlider(RemoteControlGroup::CameraControl, CameraControl_Focus, value);
}

} // namespace lensorva
