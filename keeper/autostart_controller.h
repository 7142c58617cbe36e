// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QAction;

namespace lensorva {

class ILogSink;

struct AutostartOptions {
    // Where the autostart entry goes; empty: $XDG_CONFIG_HOME/autostart.
    QString AutostartFolder;
    // The program the entry starts; empty: the running one.
    QString ExecutablePath;
    // Starts `program --keeper` now; empty: a detached process.
    std::function<bool(const QString& program)> StartKeeper;
};

// Device, "Keep Values in the Background": installs or removes the autostart entry of
// the keeper; the item shows whether the entry is there.
class AutostartController : public QObject {
    Q_OBJECT
public:
    AutostartController(QAction& item, ILogSink& log, AutostartOptions options, QObject* parent = nullptr);

    void KeepValuesInBackground1Click();

private:
    QString Program() const;

    QAction& FItem;
    ILogSink& FLog;
    AutostartOptions FOptions;
};

} // namespace lensorva
