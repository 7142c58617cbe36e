// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/readback_target.h"

#include "camera/camera_combo_box.h"
#include "camera/control_panel_controller.h"
#include "camera/format_item.h"
#include "platform/camera_backend.h"

namespace lensorva {

std::optional<std::vector<ListedControl>> WindowReadbackTarget::Controls()
{
    // A negative bound camera means no camera is bound, and the answer is nullopt rather than an
    // empty list.
    if (FPanel.BoundCamera() < 0)
        return std::nullopt;
    // The values come from the device through the backend, for the bound camera's two control
    // groups.
    return ListControls(FBackend, {FPanel.BoundCamera(), FPanel.VideoProcAmp(), FPanel.CameraControl()});
}

std::vector<ListedCamera> WindowReadbackTarget::Cameras()
{
    std::vector<ListedCamera> cameras;
    // The row i serves both as the combo box's item and the backend's camera index, so this relies
    // on both listing cameras in the same order.
    for (int i = 0; i < FCameras.count(); ++i) {
        ListedCamera camera;
        camera.index = i;
        camera.name = FCameras.itemText(i);
        camera.identity = QString::fromStdString(FBackend.CameraIdentity(i));
        for (const CameraFormat& format : FBackend.Formats(i))
            camera.formats << FormatItemText(format);
        camera.selected = FCameras.currentIndex() == i;
        cameras.push_back(std::move(camera));
    }
    return cameras;
}

} // namespace lensorva
