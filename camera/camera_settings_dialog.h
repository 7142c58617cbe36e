// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/camera_controls.h"
#include "platform/device_settings.h"

#include <QDialog>

#include <functional>
#include <map>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QTimer;

namespace lensorva {

// The camera's own settings: every control the device offers, each change written to
// the device at once. Integers are a slider with a spin box, booleans a check box,
// menus a combo box, buttons a push button; inactive and read-only controls are greyed.
class TCameraSettingsDialog : public QDialog {
    Q_OBJECT
public:
    // Writes one control; not ok (with the device's reason when known) when refused.
    using Writer = std::function<ControlWriteResult(unsigned id, long long value)>;
    // The controls as the device now has them (empty: keep what is shown).
    using Reader = std::function<std::vector<DeviceControlInfo>()>;
    // Controls the device changed by itself since the last call (value and state).
    using Watcher = std::function<std::vector<DeviceControlInfo>()>;

    TCameraSettingsDialog(const std::vector<DeviceControlInfo>& controls, Writer write, Reader reread,
                          QWidget* parent = nullptr, Watcher watch = nullptr);

    // How often the device's own changes are looked for, and how long a dragged
    // slider's values are gathered before the latest one is written.
    static constexpr int kWatchIntervalMs = 200;
    static constexpr int kDragWriteIntervalMs = 60;

    // The editors of one control (members that do not fit its kind are null).
    struct Row {
        DeviceControlInfo info;
        QLabel* label = nullptr;
        QSlider* slider = nullptr;
        QSpinBox* spinBox = nullptr;
        QCheckBox* checkBox = nullptr;
        QComboBox* comboBox = nullptr;
        QPushButton* button = nullptr;
    };
    // nullptr when the dialog has no control of that id.
    const Row* RowOf(unsigned id) const;
    // The last problem shown at the bottom of the dialog ("" when none).
    QString StatusText() const;
    // Shows the device's own changes now (the watch timer does this on its own).
    void PollDeviceChanges();
    // Writes the values gathered while a slider is dragged (its timer does this).
    void FlushDraggedValues();

signals:
    // A value the device accepted.
    void ControlWritten(const lensorva::DeviceControlInfo& control, long long value);

private:
    QWidget* CreateEditor(Row& row);
    void Write(unsigned id, long long value);
    // A value from an editor: written at once, or, while its slider is dragged,
    // gathered so only the latest goes to the device (each uvcvideo write costs
    // USB transfers); the value the slider is released at is always written.
    void Edited(unsigned id, long long value);
    void Apply(const DeviceControlInfo& info);
    // Shows what the device holds now: a write can change other controls (an auto
    // switch activates or greys its value) or be refused.
    void Refresh();
    void ShowState(Row& row);

    Writer FWrite;
    Reader FReread;
    Watcher FWatch;
    std::map<unsigned, long long> FDragged; // latest value of each dragged slider not yet written
    QTimer* FDragTimer = nullptr;
    QTimer* FWatchTimer = nullptr;
    std::map<unsigned, Row> FRows;
    QLabel* FStatus = nullptr;
};

} // namespace lensorva
