// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera/control_hold.h"

#include "camera/control_catalogue.h"
#include "platform/log_sink.h"

namespace lensorva {

namespace {

QString NameOf(bool cameraControl, int property)
{
    return ControlShortName(CatalogueName(cameraControl, property));
}

QString StateText(bool automatic, int32_t value)
{
    // In auto mode the value belongs to the camera, so only the mode is shown.
    return automatic ? QStringLiteral("auto") : QString::number(value);
}

// Whether the device holds what is kept; in auto mode the value is the camera's to move.
bool Holds(const KeptControl& kept, const ControlState& state)
{
    // Any flag other than ControlFlagAuto counts as manual. A control kept in auto is held at any
    // value, while a manual one is held only at exactly its kept value.
    const bool automatic = state.Flags == ControlFlagAuto;
    return kept.automatic ? automatic : !automatic && state.Value == kept.value;
}

} // namespace

ControlHold::ControlHold(ILogSink& log, QString cameraName, CameraControlInterfaces controls, KeptLookup kept,
                         HoldRules rules, QObject* parent)
    : QObject(parent), FLog(log), FCameraName(std::move(cameraName)), FControls(std::move(controls)),
      FKept(std::move(kept)), FRules(rules)
{
    // The timer is single shot. The first change starts it, changes of other controls within the
    // delay join FPending, and one timeout sets them all back together.
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, &ControlHold::SetBackPending);
}

IControlInterface* ControlHold::GroupOf(bool cameraControl) const
{
    return cameraControl ? FControls.cameraControl.get() : FControls.videoProcAmp.get();
}

void ControlHold::ControlChanged(bool cameraControl, int property)
{
    const Control control{cameraControl, property};
    IControlInterface* group = GroupOf(cameraControl);
    const std::optional<KeptControl> kept = FKept ? FKept(cameraControl, property) : std::nullopt;
    // A control already pending keeps the state its first outside change left, because later
    // reports return here until the timer fires.
    if (!group || !kept || FGivenUp.contains(control) || FPending.contains(control))
        return;
    const std::optional<ControlState> state = group->Get(property);
    if (!state || Holds(*kept, *state))
        return;
    auto& times = FSetBacks[control];
    const auto now = std::chrono::steady_clock::now();
    // Old entries drop out, so the count is a sliding window. With the defaults, five set-backs
    // within one minute mean the sixth change ends the hold.
    while (!times.empty() && now - times.front() >= FRules.period)
        times.pop_front();
    if (static_cast<int>(times.size()) >= FRules.mostSetBacks) {
        FGivenUp.insert(control);
        FLog.AddLog(QStringLiteral("%1: stopped holding %2: another program keeps changing it")
                        .arg(FCameraName, NameOf(cameraControl, property)));
        return;
    }
    times.push_back(now);
    FPending[control] = *state;
    if (!FTimer.isActive())
        FTimer.start(std::max(0, FRules.setBackDelayMs));
}

void ControlHold::SetBackPending()
{
    // The pending changes are dropped, not retried, and their set-back times stay counted against
    // the limit.
    if (FRules.mayWrite && !FRules.mayWrite()) {
        FPending.clear();
        return;
    }
    // FPending is emptied before any write, so a change reported while this loop runs starts a
    // fresh entry and timer instead of being lost.
    for (const auto& [control, outside] : std::exchange(FPending, {})) {
        const auto [cameraControl, property] = control;
        IControlInterface* group = GroupOf(cameraControl);
        const std::optional<KeptControl> kept = FKept ? FKept(cameraControl, property) : std::nullopt;
        const std::optional<ControlState> state = group ? group->Get(property) : std::nullopt;
        // Set back meanwhile (by the other program, or kept anew here): nothing to undo.
        if (!kept || !state || Holds(*kept, *state))
            continue;
        // The mode, then the value: a manual write turns the auto mode off first.
        const bool written = kept->automatic ? group->Set(property, state->Value, ControlFlagAuto)
                                             : group->Set(property, kept->value, ControlFlagManual);
        const QString what =
            QStringLiteral("%1: %2 was changed by another program (%3 -> %4)")
                .arg(FCameraName, NameOf(cameraControl, property), StateText(kept->automatic, kept->value),
                     StateText(outside.Flags == ControlFlagAuto, outside.Value));
        if (!written) {
            FLog.AddLog(what + QStringLiteral("; the camera refused to take it back"));
            continue;
        }
        FLog.AddLog(what + QStringLiteral("; set back to ") + StateText(kept->automatic, kept->value));
        // The signal goes out only after the device accepted the write.
        emit SetBack(cameraControl, property);
    }
}

} // namespace lensorva
