// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera/hold_controller.h"

#include "camera/hold_setting.h"
#include "platform/control_watch.h"
#include "platform/ini_file.h"
#include "platform/log_sink.h"
#include "platform/reported_errors.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QSignalBlocker>

namespace lensorva {

HoldController::HoldController(ICameraBackend& backend, ILogSink& log, QAction& item,
                               std::function<QString()> settingsFile, HoldRules rules, QObject* parent)
    : QObject(parent), FBackend(backend), FLog(log), FItem(item), FSettingsFile(std::move(settingsFile)), FRules(rules)
{
    setObjectName(QStringLiteral("HoldController"));
    FItem.setCheckable(true);
    // Only the operator's trigger saves the choice and rebuilds the hold, run through
    // RunReportingErrors with the log.
    connect(&FItem, &QAction::triggered, this,
            [this] { RunReportingErrors(FLog, [this] { HoldKeptValues1Click(); }); });
}

HoldController::~HoldController() = default;

bool HoldController::Holding() const
{
    // The menu item's check is the only record of whether holding is on.
    return FItem.isChecked();
}

void HoldController::LoadSetting()
{
    const std::optional<IniFile> ini = IniFile::Load(FSettingsFile());
    // A missing file leaves the item unchecked. The item's signals are blocked while its check is
    // set from the file, and MakeHold then applies it.
    const QSignalBlocker blocker(&FItem);
    FItem.setChecked(ini && ReadHoldSetting(*ini));
    MakeHold();
}

void HoldController::HoldKeptValues1Click()
{
    // Saved at once: the background keeper follows the same choice.
    const QString path = FSettingsFile();
    // If the folder cannot be made or the file cannot be loaded, nothing is saved, but MakeHold
    // still follows the item.
    if (QDir().mkpath(QFileInfo(path).path())) {
        if (std::optional<IniFile> ini = IniFile::Load(path)) {
            WriteHoldSetting(*ini, Holding());
            ini->Save(path);
        }
    }
    MakeHold();
}

void HoldController::Bind(int index, const QString& cameraName, const CameraControlInterfaces& controls,
                          KeptLookup kept)
{
    // The hold and watch of the previous camera are dropped first. When the early return below is
    // taken, both stay empty.
    FHold.reset();
    FWatch.reset();
    FCameraName = cameraName;
    FControls = controls;
    FKept = std::move(kept);
    if (index < 0 || (!controls.videoProcAmp && !controls.cameraControl))
        return;
    FWatch = FBackend.WatchControls(index, controls);
    if (!FWatch)
        return;
    connect(FWatch.get(), &IControlWatch::Changed, this, [this](bool cameraControl, int property) {
        RunReportingErrors(FLog, [&] {
            // The change is shown first, then handed to the hold, which may set it back.
            emit DeviceChanged(cameraControl, property);
            if (FHold)
                FHold->ControlChanged(cameraControl, property);
        });
    });
    MakeHold();
}

void HoldController::MakeHold()
{
    // A hold exists only while holding with a live watch. An existing hold is reused, because Bind
    // resets it whenever the camera changes.
    if (!Holding() || !FWatch) {
        FHold.reset();
        return;
    }
    if (FHold)
        return;
    FHold = std::make_unique<ControlHold>(FLog, FCameraName, FControls, FKept, FRules);
    // Set-backs are reported like outside changes, so the panel shows the restored value.
    connect(FHold.get(), &ControlHold::SetBack, this, &HoldController::DeviceChanged);
}

} // namespace lensorva
