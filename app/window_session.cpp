// SPDX-License-Identifier: GPL-3.0-or-later
// Window placement and the last session, kept per user.
#include "app/window_session.h"

#include "app/outer_size.h"
#include "app/placement.h"
#include "app/settings_paths.h"
#include "app/start_format_files.h"
#include "camera/camera_combo_box.h"
#include "camera/camera_controller.h"
#include "camera/capture_control.h"
#include "camera/format_list_box.h"
#include "platform/ini_file.h"
#include "platform/log_sink.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

namespace lensorva {

namespace {

const QString kPlacement = QStringLiteral("Placement");
const QString kLastSession = QStringLiteral("LastSession");
const QString kResolutionIdx = QStringLiteral("ResolutionIdx");

constexpr int kStateNormal = 0;
constexpr int kStateMinimized = 1;
constexpr int kStateMaximized = 2;

int StoredWindowState(Qt::WindowStates states)
{
    if (states & Qt::WindowMinimized)
        return kStateMinimized;
    if (states & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return kStateMaximized;
    return kStateNormal;
}

} // namespace

WindowSession::WindowSession(QMainWindow& window, const TForm1Options& options, ILogSink& log,
                             TCameraComboBox& cbCamera, TFormatListBox& lbDetail, CameraController& camera,
                             ICaptureControl& capture)
    : FWindow(window), FOptions(options), FLog(log), FCbCamera(cbCamera), FLbDetail(lbDetail), FCamera(camera),
      FCapture(capture)
{
}

void WindowSession::SaveSettings()
{
    // Saving never disturbs the operator: every failure is silent and the old
    // file stays as it was.
    try {
        const QString path = SettingsFilePath(FOptions);
        if (!QDir().mkpath(QFileInfo(path).path()))
            return;
        // A file that exists but cannot be read is left alone rather than replaced
        // by one that lacks its other sections.
        std::optional<IniFile> ini = IniFile::Load(path);
        if (!ini)
            return;

        const int state = StoredWindowState(FWindow.windowState());
        if (state == kStateNormal) {
            // Only a normal window's placement is worth restoring.
            const QRect frame = FWindow.frameGeometry();
            ini->WriteInteger(kPlacement, QStringLiteral("Top"), frame.top());
            ini->WriteInteger(kPlacement, QStringLiteral("Left"), frame.left());
            ini->WriteInteger(kPlacement, QStringLiteral("Width"), frame.width());
            ini->WriteInteger(kPlacement, QStringLiteral("Height"), frame.height());
        }
        ini->WriteInteger(kPlacement, QStringLiteral("WindowState"), state);

        if (FCbCamera.currentIndex() >= 0) {
            const QString camera = FCbCamera.currentText();
            const int format = FLbDetail.ItemIndex();
            ini->WriteString(kLastSession, QStringLiteral("CameraName"), camera);
            ini->WriteInteger(kLastSession, kResolutionIdx, format);
            ini->WriteInteger(camera, kResolutionIdx, format);
            ini->WriteInteger(kLastSession, QStringLiteral("AutoStart"), 1);
        }
        ini->Save(path);
    } catch (...) {
    }
}

void WindowSession::LoadSettings()
{
    const QString path = SettingsFilePath(FOptions);
    if (!QFileInfo::exists(path))
        return;
    QString problem;
    const std::optional<IniFile> ini = IniFile::Load(path, &problem);
    if (!ini) {
        // Saving leaves such a file alone as well.
        FLog.AddLog(QStringLiteral("Settings not read: ") + path + u' ' + problem);
        return;
    }

    // Outer size first, so the clamp below uses the size the window really took.
    const QRect current = FWindow.frameGeometry();
    const int top = ini->ReadInteger(kPlacement, QStringLiteral("Top"), current.top());
    const int left = ini->ReadInteger(kPlacement, QStringLiteral("Left"), current.left());
    const int width = ini->ReadInteger(kPlacement, QStringLiteral("Width"), current.width());
    const int height = ini->ReadInteger(kPlacement, QStringLiteral("Height"), current.height());
    const QScreen* screen = QGuiApplication::primaryScreen();
    // A size that cannot be on this screen (a file edited by hand, another
    // monitor) reads as the current one: the window must stay usable.
    const QSize outer =
        screen ? BoundedStoredSize(width, height, current.size(), screen->availableGeometry().size()) : current.size();
    ResizeToOuterSize(&FWindow, outer);
    WindowEdges edges{top, left};
    if (screen)
        edges = KeepOnWorkArea(edges, FWindow.frameGeometry().size(), screen->availableGeometry());
    FWindow.move(edges.left, edges.top);

    if (ini->ReadInteger(kPlacement, QStringLiteral("WindowState"), kStateNormal) == kStateMaximized)
        FWindow.setWindowState((FWindow.windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);

    const QString camera = ini->ReadString(kLastSession, QStringLiteral("CameraName"), QString());
    const int format = ini->ReadInteger(kLastSession, kResolutionIdx, -1);
    if (camera.isEmpty())
        return;
    for (int i = 0; i < FCbCamera.count(); ++i) {
        if (FCbCamera.itemText(i).compare(camera, Qt::CaseInsensitive) != 0)
            continue;
        {
            const QSignalBlocker blocker(FCbCamera);
            FCbCamera.setCurrentIndex(i);
        }
        FCamera.cbCameraChange();
        if (format >= 0 && format < FLbDetail.count()) {
            FLbDetail.SetItemIndex(format);
            FCapture.Start();
            FLog.AddLog(QStringLiteral("Auto-started camera: ") + camera);
        }
        return;
    }
}

void WindowSession::StartWithSavedResolution()
{
    // The per-camera files are provided from outside and may be missing; then
    // every position reads as "none".
    const int format =
        FCbCamera.currentIndex() >= 0 ? StartFormatFor(StartFormatFiles(FOptions), FCbCamera.currentText()) : -1;
    if (format < 0)
        return;
    // A position beyond the list selects nothing, and the start then asks for a format.
    FLbDetail.SetItemIndex(format);
    FCapture.Start();
}

} // namespace lensorva
