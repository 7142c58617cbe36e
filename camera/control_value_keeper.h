// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "camera/control_values.h"
#include "platform/ini_file.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace lensorva {

// Keeps the control values of the bound camera in its own file inside `folder`. Writes
// are gathered in memory and saved by Flush(), so a dragged slider does not write the
// file at every step. Another program may keep values in the same file (a second
// instance on the same settings): each save locks the file, reads it again and adds
// only what was recorded here since the last save, so neither loses the other's values. A file that cannot be read is
// reported, never applied, and never replaced silently: before the first save it is moved aside, and the log says
// where.
class ControlValueKeeper {
public:
    explicit ControlValueKeeper(QString folder);

    struct BindResult {
        std::optional<ControlValues> values; // nullopt: nothing kept (or unreadable)
        QString problem;                     // for the log; empty when none
    };
    // Saves what is pending for the camera bound before, then reads the file of this one.
    BindResult Bind(const QString& cameraName, const QString& identity);
    // Saves what is pending; afterwards no camera is bound and writes are not kept.
    QStringList Unbind();
    bool IsBound() const { return FBound; }

    const ControlValues& Values() const { return FValues; }
    QString FilePath() const { return FPath; }

    // Record a write; true when it changed what is kept (a save is then due).
    bool Record(bool cameraControl, int property, KeptControl state);
    bool RecordExtra(const QString& name, long long value);
    bool RecordAll(const ControlValues& values);

    // The catalogue control that a value kept by the device's own name stands for (an
    // exposure time in the device's units, the exposure mode menu). A control is kept
    // once: recording it in one form drops the other. Where both are kept already, the
    // device's form stays (it is the exact one).
    void LinkExtra(const QString& name, bool cameraControl, int property);
    // Whether a value kept by the device's own name stands for this catalogue control.
    bool HasLinkedExtra(bool cameraControl, int property) const;

    // Saves pending changes; the log lines of what went wrong or was moved aside.
    QStringList Flush();

private:
    // Takes in what another program saved since: the file as it is now, with what is
    // pending here on top. Marks the file unreadable when it no longer is one.
    void MergeSavedFile();

    QString FFolder;
    QString FPath;
    bool FBound = false;
    bool FDirty = false;
    // The camera's file exists but is not a control values file (or cannot be read).
    bool FUnreadableFile = false;
    // Moving that file aside failed: nothing is saved for this camera until it is bound again.
    bool FSavingBlocked = false;
    ControlValues FValues;
    ControlValues FPending; // recorded since the last save
    IniFile FIni;           // the file as read, so comments and unknown keys survive a save
    struct Link {
        bool cameraControl = false;
        int property = 0;
    };
    std::map<QString, Link> FLinks; // by the case-folded device name
    QStringList FForgotten;         // keys dropped since the last save

    std::optional<Link> LinkOf(const QString& name) const;
    void ForgetCatalogue(bool cameraControl, int property);
    void ForgetLinkedExtras(bool cameraControl, int property);
};

} // namespace lensorva
