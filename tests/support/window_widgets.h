// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "camera/control_catalogue.h"

#include <QObject>
#include <QString>

#include <stdexcept>

class QCheckBox;
class QLabel;
class QSlider;

namespace lensorva::test {

// A window's widget, action, menu or timer by its object name, found the way Qt
// finds children; a missing one throws, which fails the test that asked.
template <class T> T* Widget(const QObject& window, const QString& name)
{
    T* found = window.findChild<T*>(name);
    if (!found)
        throw std::runtime_error("no widget named " + name.toStdString());
    return found;
}

// The control panel's row of a catalogue control.
QSlider* VideoProcAmpSlider(const QObject& window, size_t index);
QCheckBox* VideoProcAmpBox(const QObject& window, size_t index);
QLabel* VideoProcAmpLabel(const QObject& window, size_t index);
QSlider* CameraControlSlider(const QObject& window, size_t index);
QCheckBox* CameraControlBox(const QObject& window, size_t index);
QLabel* CameraControlLabel(const QObject& window, size_t index);

} // namespace lensorva::test
