// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "camera/control_hold.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QFileDialog;
class QProgressDialog;
class QUrl;

namespace lensorva {

class TAboutBox;
class TCameraSettingsDialog;

// What the window needs from its surroundings; tests point these at temporary places.
struct TForm1Options {
    // Wait after stopping a capture when the operator picks another camera.
    int CameraSwitchDelayMs = 1000;
    // Local socket name of the remote-control server.
    QString PipeName = QStringLiteral("CameraControl_IPC_Server");
    // Start the remote-control server (window tests that do not need it turn it off).
    bool StartPipeServer = true;
    // Folder of the server's socket; empty: $XDG_RUNTIME_DIR, else a private /tmp/lensorva-<uid>.
    QString PipeFolder;
    // A client that sends no request for this long is closed without a response.
    int PipeClientTimeoutMs = 5000;
    // Pause between attempts to bind the server's socket.
    int PipeRetryDelayMs = 2000;
    // Shows an operator message; empty: a modal message box (tests record instead).
    std::function<void(const QString&)> ShowMessage;
    // Folder of per-user configuration; empty: $XDG_CONFIG_HOME (default ~/.config).
    QString ConfigFolder;
    // Folders of system-wide configuration, the most important first; unset:
    // $XDG_CONFIG_DIRS (default /etc/xdg).
    std::optional<QStringList> SystemConfigFolders;
    // The program's own path (names the settings folder and the per-camera file);
    // empty: the running executable.
    QString ExecutablePath;
    // Wait after a camera arrives before the cameras are listed again.
    int ArrivalRescanDelayMs = 2000;
    // Runs the camera settings dialog; empty: modally (tests drive it and return instead).
    std::function<void(TCameraSettingsDialog&)> RunCameraSettingsDialog;
    // Runs the picture save dialog, true when a name was chosen; empty: modally.
    std::function<bool(QFileDialog&)> RunSavePictureDialog;
    // The pictures folder whose "Lensorva" folder takes the snapshots; empty:
    // $XDG_PICTURES_DIR, else the desktop's pictures folder.
    QString PicturesFolder;
    // Waits on the GUI thread (the one-click preset's pauses); empty: sleeps (tests record instead).
    std::function<void(int milliseconds)> Pause;
    // Runs the About box; empty: modally (tests drive it and return instead).
    std::function<void(TAboutBox&)> RunAboutBox;
    // Hands a file or web address to the desktop's opener; empty: QDesktopServices.
    std::function<void(const QUrl&)> OpenUrl;
    // Asks a question with Yes, No and Cancel; returns the QMessageBox::StandardButton
    // chosen. Empty: a modal message box.
    std::function<int(const QString&)> AskYesNoCancel;
    // Called once the modal progress dialog of a build download is shown (tests cancel it).
    std::function<void(QProgressDialog&)> DownloadProgressShown;
    // The program's cache folder; the update record and builds go to its private
    // "updates" folder. Empty: $XDG_CACHE_HOME/lensorva.
    QString CacheFolder;
    // A download that receives nothing for this long fails.
    int DownloadTimeoutMs = 15000;
    // The update record and a build's signature must have arrived within these.
    int RecordDeadlineMs = 30000;
    int SignatureDeadlineMs = 30000;
    // Asks for the file of "Export Control Values..." (save: true) or "Import Control
    // Values..."; "" when cancelled. Empty: a file dialog (tests answer instead).
    std::function<QString(bool save)> ChooseControlValuesFile;
    // Where recordings go unless Settings.ini names a folder; empty: $XDG_VIDEOS_DIR/Lensorva.
    QString RecordingFolder;
    // Pause between a kept control write and saving it (a dragged slider writes often).
    int ControlValuesSaveDelayMs = 500;
    // Where the window claims the camera it has bound, so the background keeper leaves
    // it alone (see platform/camera_claim.h); empty: no claim.
    QString CameraClaimFolder;
    // How kept values are held against other programs ("Hold Kept Values").
    HoldRules Hold;
    // "Keep Values in the Background": where the autostart entry goes (empty:
    // $XDG_CONFIG_HOME/autostart) and how the keeper is started now (empty: a process).
    QString AutostartFolder;
    std::function<bool(const QString& program)> StartKeeper;
};

} // namespace lensorva
