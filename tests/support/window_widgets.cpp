// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/window_widgets.h"

#include <QCheckBox>
#include <QLabel>
#include <QSlider>

namespace lensorva::test {

namespace {

// Joins the prefix and the control's catalogue name into the row's object name: "TrackBar_"
// followed by name N gives "TrackBar_N". That name is then looked up as a T.
template <class T> T* Row(const QObject& window, const char* prefix, const char* name)
{
    return Widget<T>(window, QString::fromLatin1(prefix) + QString::fromLatin1(name));
}

} // namespace

QSlider* VideoProcAmpSlider(const QObject& window, size_t index)
{
    // at() throws std::out_of_range for an index past the catalogue, and Widget throws when the
    // row is missing; either way the asking test fails.
    return Row<QSlider>(window, "TrackBar_", VideoProcAmpNames.at(index));
}

QCheckBox* VideoProcAmpBox(const QObject& window, size_t index)
{
    return Row<QCheckBox>(window, "Checkbox_", VideoProcAmpNames.at(index));
}

QLabel* VideoProcAmpLabel(const QObject& window, size_t index)
{
    return Row<QLabel>(window, "Label_", VideoProcAmpNames.at(index));
}

// Camera-control rows use the same three prefixes as the VideoProcAmp rows; only the name list
// differs.
QSlider* CameraControlSlider(const QObject& window, size_t index)
{
    return Row<QSlider>(window, "TrackBar_", CameraControlNames.at(index));
}

QCheckBox* CameraControlBox(const QObject& window, size_t index)
{
    return Row<QCheckBox>(window, "Checkbox_", CameraControlNames.at(index));
}

QLabel* CameraControlLabel(const QObject& window, size_t index)
{
    return Row<QLabel>(window, "Label_", CameraControlNames.at(index));
}

} // namespace lensorva::test
