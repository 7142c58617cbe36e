// SPDX-License-Identifier: GPL-3.0-or-later
#include "keeper/kept_camera.h"

#include "camera/control_value_keeper.h"
#include "platform/camera_claim.h"
#include "platform/control_watch.h"
#include "platform/log_sink.h"

namespace lensorva {

// Nothing is opened here; the first Update does the work.
KeptCamera::KeptCamera(ICameraBackend& backend, ILogSink& log, KeptCameraPlace place, QString valuesFolder,
                       QString claimPath, HoldRules rules, QObject* parent)
    : QObject(parent), FBackend(backend), FLog(log), FPlace(std::move(place)), FValuesFolder(std::move(valuesFolder)),
      FClaimPath(std::move(claimPath)), FRules(rules)
{
}

KeptCamera::~KeptCamera() = default;

QString KeptCamera::KeptFileName() const
{
    return ControlValuesFileName(FPlace.name, FPlace.identity);
}

void KeptCamera::Update(bool keep, bool hold, bool reread)
{
    // An empty claim path means the camera is never claimed.
    const bool claimed = !FClaimPath.isEmpty() && IsCameraClaimed(FClaimPath);
    // The log line is written only when the camera passes to a window, not on every later Update
    // while it is held there.
    if (claimed && !FLeftToWindow)
        FLog.AddLog(QStringLiteral("%1: a Lensorva window has it; left to the window").arg(FPlace.name));
    FLeftToWindow = claimed;
    // Forgetting FValues makes the next time the camera is taken apply the kept file again,
    // overwriting what a window left.
    if (!keep || claimed) {
        LetGo();
        FValues.reset();
        return;
    }
    // Taken (again): the window may have left other values behind it.
    if ((!FValues || reread) && !Apply()) {
        LetGo();
        return;
    }
    // A hold already running is kept as it is; holding off closes the device.
    if (hold && !FHold)
        StartHold();
    else if (!hold)
        LetGo();
}

bool KeptCamera::Apply()
{
    ControlValueKeeper reader(FValuesFolder);
    const ControlValueKeeper::BindResult bound = reader.Bind(FPlace.name, FPlace.identity);
    // The binding's problem is logged, but any values it found are still used.
    if (!bound.problem.isEmpty())
        FLog.AddLog(bound.problem);
    FValues = bound.values;
    // Missing or empty values count as nothing kept.
    if (!FValues || FValues->Count() == 0)
        return false;
    if (!OpenControls())
        return false;
    const int index = FPlace.index;
    // Device-level controls go through the backend by the index captured now.
    const DeviceControlAccess device{
        [this, index] { return FBackend.DeviceControls(index); },
        [this, index](unsigned id, long long value) { return FBackend.SetDeviceControl(index, id, value); }};
    const ApplyReport report =
        ApplyControlValues(*FValues, FControls.videoProcAmp.get(), FControls.cameraControl.get(), device, true);
    FLog.AddLog(ControlValuesReport(QStringLiteral("Kept values written to %1: %2 of %3")
                                        .arg(FPlace.name)
                                        .arg(report.restored)
                                        .arg(FValues->Count()),
                                    report, FValues->unreadable));
    return true;
}

bool KeptCamera::OpenControls()
{
    // Controls already open are reused, so an Apply followed by StartHold opens the device once.
    if (FControls.videoProcAmp || FControls.cameraControl)
        return true;
    const auto controls = FBackend.Controls(FPlace.index);
    if (!controls)
        return false;
    FControls = *controls;
    // A result with neither group counts as failure, although FControls is left holding it.
    return FControls.videoProcAmp || FControls.cameraControl;
}

void KeptCamera::StartHold()
{
    if (!OpenControls())
        return;
    FWatch = FBackend.WatchControls(FPlace.index, FControls);
    if (!FWatch) {
        FLog.AddLog(QStringLiteral("%1: cannot watch its controls; kept values are not held").arg(FPlace.name));
        return;
    }
    HoldRules rules = FRules;
    // The window's claim may come between an outside change and its set-back.
    rules.mayWrite = [this] { return FClaimPath.isEmpty() || !IsCameraClaimed(FClaimPath); };
    FHold = std::make_unique<ControlHold>(
        FLog, FPlace.name, FControls,
        [this](bool cameraControl, int property) { return Kept(cameraControl, property); }, std::move(rules));
    connect(FWatch.get(), &IControlWatch::Changed, FHold.get(), &ControlHold::ControlChanged);
}

void KeptCamera::LetGo()
{
    // The device is closed while it is not held: an open node keeps a USB camera awake.
    FHold.reset();
    FWatch.reset();
    FControls = {};
}

std::optional<KeptControl> KeptCamera::Kept(bool cameraControl, int property) const
{
    // nullopt while nothing is taken.
    return FValues ? FValues->Catalogue(cameraControl, property) : std::nullopt;
}

} // namespace lensorva
