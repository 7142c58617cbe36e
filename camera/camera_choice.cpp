// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera/camera_choice.h"

#include "camera/camera_combo_box.h"
#include "camera/format_list_box.h"
#include "camera/preset.h"

#include <QSignalBlocker>

namespace lensorva {

// The list's current position is returned as it stands, so with no entry chosen this gives -1.
int CameraListChoice::SelectedCamera() const
{
    return FCameras.currentIndex();
}

QString CameraListChoice::SelectedCameraName() const
{
    return FCameras.currentText();
}

int CameraListChoice::CameraCount() const
{
    return FCameras.count();
}

QString CameraListChoice::CameraName(int index) const
{
    return FCameras.itemText(index);
}

int CameraListChoice::FindCamera(const QString& name) const
{
    return IndexOfEntry(FCameras, name);
}

int CameraListChoice::FindFormat(const QString& item) const
{
    return IndexOfEntry(FFormats, item);
}

// A negative row means no format is chosen; returning nullopt there keeps item() from being asked
// for a row that does not exist.
std::optional<QString> CameraListChoice::ChosenFormat() const
{
    const int selected = FFormats.ItemIndex();
    if (selected < 0)
        return std::nullopt;
    return FFormats.item(selected)->text();
}

// Only the camera list's own reset runs with its signals held back, since the blocker's scope
// closes first; the format list is cleared after it, outside that scope.
void CameraListChoice::ClearChoice()
{
    {
        // Not the operator's change: nothing that follows a choice runs.
        const QSignalBlocker blocker(FCameras);
        FCameras.setCurrentIndex(-1);
    }
    FFormats.SetItemIndex(-1);
}

} // namespace lensorva
