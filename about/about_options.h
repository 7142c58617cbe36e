// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

class QProgressDialog;
class QUrl;

namespace lensorva {

class TAboutBox;

// What the About box and its update check need from their surroundings; the window
// fills it in, tests point it at temporary places and record instead of asking.
struct AboutOptions {
    // The program's own file (name, version, date); empty: the running executable.
    QString ExecutablePath;
    // The per-user settings file whose section Update names the server and the key.
    QString SettingsFile;
    // The program's cache folder; the update record and builds go to its private
    // "updates" folder. Empty: $XDG_CACHE_HOME/lensorva.
    QString CacheFolder;
    // A download that receives nothing for this long fails.
    int DownloadTimeoutMs = 15000;
    // The update record and a build's signature must have arrived within these.
    int RecordDeadlineMs = 30000;
    int SignatureDeadlineMs = 30000;
    // A build must have arrived within this plus its size at the rate below: a server
    // that sends a byte now and then never times out by inactivity.
    int BuildDeadlineMs = 60000;
    qint64 BuildMinBytesPerSecond = 64 * 1024;
    // Shows an operator message; empty: a message box above the About box.
    std::function<void(const QString&)> ShowMessage;
    // Hands a file or web address to the desktop's opener; empty: QDesktopServices.
    std::function<void(const QUrl&)> OpenUrl;
    // Without OpenUrl: the desktop's opener that the user guide is handed to, run with
    // the guide's path; its failure (not found, a status other than 0) is shown with the
    // path. Empty: xdg-open.
    QString DesktopOpenerProgram;
    // Asks a question with Yes, No and Cancel; returns the QMessageBox::StandardButton
    // chosen. Empty: a modal message box.
    std::function<int(const QString&)> AskYesNoCancel;
    // Called once the modal progress dialog of a build download is shown.
    std::function<void(QProgressDialog&)> DownloadProgressShown;
    // Runs the About box; empty: modally.
    std::function<void(TAboutBox&)> RunAboutBox;
};

} // namespace lensorva
