#include "camera/camera_choice.h"

#include "camera/camera_combo_box.h"
#include "camera/format_list_box.h"
#include "camera/preset.h"

#include <QSignalBlocker>

namespace lensorva {

int CameraListChoice::selectedCamera() const
{
    return cameras_.currentIndex();
}

QString CameraListChoice::selectedCameraName() const
{
    return cameras_.currentText();
}

int CameraListChoice::cameraCount() const
{
    return cameras_.count();
}

QString CameraListChoice::cameraName(int index) const
{
    return cameras_.itemText(index);
}

int CameraListChoice::findCamera(const QString& name) const
{
    return IndexOfEntry(cameras_, name);
}

int CameraListChoice::findFormat(const QString& item) const
{
    return IndexOfEntry(formats_, item);
}

std::optional<QString> CameraListChoice::chosenFormat() const
{
    const int selected = formats_.ItemIndex();
    if (selected < 0)
        return std::nullopt;
    return formats_.item(selected)->text();
}

void CameraListChoice::clearChoice()
{
    {
        // Not the operator's change: nothing that follows a choice runs.
        const QSignalBlocker blocker(cameras_);
        cameras_.setCurrentIndex(-1);
    }
    formats_.SetItemIndex(-1);
}

} // namespace lensorva
