// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QAction;

namespace lensorva {

class ControlPanelController;
class ICameraChoice;
class ICameraSwitch;
class ILogSink;

// The view modes the preset switches between, with their menu items checked.
class IPresetView {
public:
    virtual ~IPresetView() = default;
    // Normal orientation and no filter.
    virtual void NormalView() = 0;
    // Mirrored; the filter stays.
    virtual void MirrorView() = 0;
};

// The one-click close-up preset: switched on (its menu item checked) it selects the one
// camera model it knows, starts its close-up format, mirrors the view and fixes the
// focus; switched off it returns to the normal view and resets the controls.
class PresetController : public QObject {
    Q_OBJECT
public:
    // Waits on the GUI thread; empty: sleeps.
    using PauseRunner = std::function<void(int milliseconds)>;

    // Finds the camera and format in `choice`, chooses them through `cameras` and sets the view
    // through `view`.
    PresetController(const QAction& toggle, ControlPanelController& panel, ILogSink& log, const ICameraChoice& choice,
                     ICameraSwitch& cameras, IPresetView& view, PauseRunner pause = {}, QObject* parent = nullptr);

    // Applies the preset as the toggle now says; an error goes to the operator.
    void Run();

private:
    void Apply();
    void SwitchOff();
    // One of the pauses, then the events that came in meanwhile.
    void Pause(int milliseconds);

    const QAction& FToggle;
    ControlPanelController& FPanel;
    ILogSink& FLog;
    const ICameraChoice& FChoice;
    ICameraSwitch& FCameras;
    IPresetView& FView;
    PauseRunner FPause;
};

} // namespace lensorva
