// SPDX-License-Identifier: GPL-3.0-or-later
#include "keeper/autostart_controller.h"

#include "keeper/autostart.h"
#include "platform/atomic_file.h"
#include "platform/log_sink.h"
#include "platform/program_paths.h"
#include "platform/reported_errors.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalBlocker>

namespace lensorva {

// The item starts checked exactly when the entry file exists now. Errors thrown by the click
// handler go to the log instead of escaping the signal.
AutostartController::AutostartController(QAction& item, ILogSink& log, AutostartOptions options, QObject* parent)
    : QObject(parent), FItem(item), FLog(log), FOptions(std::move(options))
{
    setObjectName(QStringLiteral("AutostartController"));
    FItem.setCheckable(true);
    {
        // Blocked so that listeners to the item's toggled signal do not take this initial state
        // for a user's change.
        const QSignalBlocker blocker(&FItem);
        FItem.setChecked(QFileInfo::exists(KeeperAutostartPath(FOptions.AutostartFolder)));
    }
    // triggered comes after the check state has flipped, so the handler reads the state the user
    // chose: checked means install, unchecked means remove.
    connect(&FItem, &QAction::triggered, this,
            [this] { RunReportingErrors(FLog, [this] { KeepValuesInBackground1Click(); }); });
}

QString AutostartController::Program() const
{
    // Made absolute so that the Exec line works whatever working folder the session starts it
    // from.
    return QFileInfo(ProgramFilePath(FOptions.ExecutablePath)).absoluteFilePath();
}

void AutostartController::KeepValuesInBackground1Click()
{
    const QString path = KeeperAutostartPath(FOptions.AutostartFolder);
    if (!FItem.isChecked()) {
        // A missing file counts as already removed.
        if (QFileInfo::exists(path) && !QFile::remove(path)) {
            FLog.AddLog(QStringLiteral("Keeper: cannot remove %1").arg(path));
            const QSignalBlocker blocker(&FItem);
            // Set back to checked to match the file still on disk. The blocker stops the handler
            // from running again.
            FItem.setChecked(true);
            return;
        }
        FLog.AddLog(QStringLiteral("Keeper: no longer started with the session (%1 removed); "
                                   "one running now goes on until the session ends")
                        .arg(path));
        return;
    }
    const QString program = Program();
    // The autostart folder may not exist yet in a fresh configuration, so it is created first.
    if (!QDir().mkpath(QFileInfo(path).path()) || !WriteFileAtomically(path, KeeperAutostartEntry(program).toUtf8())) {
        FLog.AddLog(QStringLiteral("Keeper: cannot write %1").arg(path));
        const QSignalBlocker blocker(&FItem);
        FItem.setChecked(false);
        return;
    }
    // Started now too: the session is running already. A keeper running already lets it end.
    const bool started = FOptions.StartKeeper ? FOptions.StartKeeper(program)
                                              : QProcess::startDetached(program, {QStringLiteral("--keeper")});
    FLog.AddLog(QStringLiteral("Keeper: started with the session from now on (%1)%2")
                    .arg(path, started ? QStringLiteral("; started now") : QStringLiteral("; could not start it now")));
}

} // namespace lensorva
