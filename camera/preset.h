// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QComboBox;
class QListWidget;

namespace lensorva {

// The close-up preset knows one camera model and one of its formats.
inline constexpr const char* kPresetCameraName = "Logitech Brio";
inline constexpr const char* kPresetFormatItem = "Res: 1920x1080 | Format: MJPG ";
// Two pauses of this length let the camera settle after it was selected.
inline constexpr int kPresetPauseMs = 1000;
inline constexpr size_t kPresetFocusIndex = 6; // CameraControl_Focus
inline constexpr int kPresetFocusPosition = 135;

// Index of the entry equal to `text` as a whole, ignoring letter case; -1 when none.
int IndexOfEntry(const QComboBox& list, const QString& text);
int IndexOfEntry(const QListWidget& list, const QString& text);

} // namespace lensorva
