#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QAction;

namespace lensorva {

class ControlPanelController;
class ILogSink;

// What the preset does through the other features of the window.
struct PresetHooks {
    // Index of the whole entry in the camera list, ignoring case; -1 when none.
    std::function<int(const QString& name)> findCamera;
    std::function<int()> selectedCamera;
    // Selects that camera and runs the camera change (stop, formats, controls, start).
    std::function<void(int index)> switchCamera;
    // Index of the whole entry in the format list, ignoring case; -1 when none.
    std::function<int(const QString& item)> findFormat;
    // Selects that format item (-1: none) and starts capture with it.
    std::function<void(int index)> startFormat;
    // Normal orientation and no filter, with their menu items checked.
    std::function<void()> normalView;
    std::function<void()> mirrorView;
    // Waits on the GUI thread; empty: sleeps.
    std::function<void(int milliseconds)> pause;
};

// The one-click close-up preset: switched on (its menu item checked) it selects the one
// camera model it knows, starts its close-up format, mirrors the view and fixes the
// focus; switched off it returns to the normal view and resets the controls.
class PresetController : public QObject {
    Q_OBJECT
public:
    PresetController(const QAction& toggle, ControlPanelController& panel, ILogSink& log, PresetHooks hooks,
                     QObject* parent = nullptr);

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
    PresetHooks FHooks;
};

} // namespace lensorva
