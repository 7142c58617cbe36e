// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "camera/control_values.h"
#include "platform/camera_backend.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace lensorva {

class ILogSink;

struct HoldRules {
    // An outside change is set back after this pause: a program that writes a control
    // twice in a row (a value, then its mode) is answered once.
    int setBackDelayMs = 250;
    // After this many set-backs of one control within `period`, the next outside change
    // ends the hold of that control: two programs must not fight over it for ever.
    int mostSetBacks = 5;
    std::chrono::milliseconds period{std::chrono::minutes(1)};
    // Asked right before a set-back: false when the camera is no longer this holder's
    // to write (a window took it meanwhile). Empty: always.
    std::function<bool()> mayWrite;
};

// The kept state of a catalogue control; nullopt: not kept.
using KeptLookup = std::function<std::optional<KeptControl>(bool cameraControl, int property)>;

// Holds one camera's kept control values against other programs: a kept control that
// another program (or the camera) changed is set back, once per change. An auto mode
// at work (the value of a control kept in auto mode moving) is left alone. Lives as
// long as the camera's binding; a camera plugged in again starts a new hold.
class ControlHold : public QObject {
    Q_OBJECT
public:
    ControlHold(ILogSink& log, QString cameraName, CameraControlInterfaces controls, KeptLookup kept,
                HoldRules rules = {}, QObject* parent = nullptr);

    // A change the camera's control watch reported.
    void ControlChanged(bool cameraControl, int property);

signals:
    // A control was written back to its kept state.
    void SetBack(bool cameraControl, int property);

private:
    using Control = std::pair<bool, int>; // camera-control group, property
    void SetBackPending();
    IControlInterface* GroupOf(bool cameraControl) const;

    ILogSink& FLog;
    QString FCameraName;
    CameraControlInterfaces FControls;
    KeptLookup FKept;
    HoldRules FRules;
    QTimer FTimer;
    std::map<Control, ControlState> FPending;                                       // what the other program left
    std::map<Control, std::deque<std::chrono::steady_clock::time_point>> FSetBacks; // within the period
    std::set<Control> FGivenUp;
};

} // namespace lensorva
