// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "camera/control_hold.h"
#include "camera/control_values.h"
#include "platform/camera_backend.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <string>

namespace lensorva {

class ICameraBackend;
class IControlWatch;
class ILogSink;

// Where one camera is and what it is called.
struct KeptCameraPlace {
    int index = -1; // its position in the backend's list now
    std::string id; // what follows it while it is listed (ICameraBackend::CameraId)
    QString name;
    QString identity;
};

// What the keeper does for one camera while it is plugged in: writes its kept values
// when it may (no window has it), holds them when asked, and lets go of the device when
// a window takes the camera.
class KeptCamera : public QObject {
    Q_OBJECT
public:
    // `claimPath`: the claim file a window takes (empty: no window is ever asked about).
    KeptCamera(ICameraBackend& backend, ILogSink& log, KeptCameraPlace place, QString valuesFolder, QString claimPath,
               HoldRules rules, QObject* parent = nullptr);
    ~KeptCamera() override;

    const KeptCameraPlace& Place() const { return FPlace; }
    void MovedTo(int index) { FPlace.index = index; }
    QString KeptFileName() const;
    QString ClaimPath() const { return FClaimPath; }

    // Looks again at the camera: whether a window has it, and what keeping and holding
    // ask for. `reread`: the kept file changed, apply it anew.
    void Update(bool keep, bool hold, bool reread);

private:
    // Reads the kept file and writes what the camera does not hold; false when nothing is kept.
    bool Apply();
    // The camera's control groups, opened when they are not; false when it offers none.
    bool OpenControls();
    void StartHold();
    void LetGo();
    std::optional<KeptControl> Kept(bool cameraControl, int property) const;

    ICameraBackend& FBackend;
    ILogSink& FLog;
    KeptCameraPlace FPlace;
    QString FValuesFolder;
    QString FClaimPath;
    HoldRules FRules;
    std::optional<ControlValues> FValues; // as applied last; nullopt: not taken
    bool FLeftToWindow = false;
    CameraControlInterfaces FControls; // open only while held
    std::unique_ptr<IControlWatch> FWatch;
    std::unique_ptr<ControlHold> FHold;
};

} // namespace lensorva
