// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/form_options.h"
#include "camera/camera_controller.h"

class QMainWindow;

namespace lensorva {

class ICaptureControl;
class ILogSink;
class TCameraComboBox;
class TFormatListBox;

// The window's placement and the last session (camera and format), kept per user in the
// settings file, and the start formats of the per-camera files.
class WindowSession final : public ICameraSession {
public:
    WindowSession(QMainWindow& window, const TForm1Options& options, ILogSink& log, TCameraComboBox& cbCamera,
                  TFormatListBox& lbDetail, CameraController& camera, ICaptureControl& capture);

    // Saving never disturbs the operator: every failure is silent and the old file stays.
    void SaveSettings();
    // ICameraSession
    void LoadSettings() override;
    void StartWithSavedResolution() override;

private:
    QMainWindow& FWindow;
    const TForm1Options& FOptions;
    ILogSink& FLog;
    TCameraComboBox& FCbCamera;
    TFormatListBox& FLbDetail;
    CameraController& FCamera;
    ICaptureControl& FCapture;
};

} // namespace lensorva
