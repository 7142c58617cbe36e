// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/control_watch.h"

#include "platform/camera_backend.h"

namespace lensorva {

// Default for a backend that cannot see control changes made elsewhere: nullptr tells the caller
// there is no watch.
std::unique_ptr<IControlWatch> ICameraBackend::WatchControls(int index, const CameraControlInterfaces& controls)
{
    (void)index;
    (void)controls;
    return nullptr;
}

} // namespace lensorva
