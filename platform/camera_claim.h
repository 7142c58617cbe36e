// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/unique_fd.h"

#include <QString>

#include <string>

namespace lensorva {

// One writer per camera: a window that has a camera bound claims it, and the background
// keeper leaves a claimed camera alone. A claim is an advisory lock (flock) on a file of
// its own in the claims folder; the kernel drops it when the window ends, however it ends.
// The claim is written to when taken and its file closed when given up, so a watch of
// the folder for modified and closed-after-writing files sees both.

// The claims folder beside the remote control's socket (of mode 0700, made when missing).
QString CameraClaimFolder(const std::string& socketFolder);
// The claim file of the camera of stable id `cameraId` (see ICameraBackend::CameraId).
QString CameraClaimPath(const QString& folder, const std::string& cameraId);

class CameraClaim {
public:
    // Claims the camera; IsHeld() false when the file cannot be made or another holds it.
    explicit CameraClaim(const QString& path);
    bool IsHeld() const { return static_cast<bool>(FFd); }

private:
    platform::UniqueFd FFd;
};

// Whether another holds the claim of that file now (a missing file: nobody). The look
// opens the file for reading only, so it shows in no watch of modified or written files.
bool IsCameraClaimed(const QString& path);

} // namespace lensorva
