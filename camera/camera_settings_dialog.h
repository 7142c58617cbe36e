#pragma once

#include "platform/camera_controls.h"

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

namespace lensorva {

// The camera's own settings: every control the device offers, each change written to
// the device at once. Integers are a slider with a spin box, booleans a check box,
// menus a combo box, buttons a push button; inactive and read-only controls are greyed.
class TCameraSettingsDialog : public QDialog {
    Q_OBJECT
public:
    // Writes one control; false when the device refuses.
    using Writer = std::function<bool(unsigned id, long long value)>;
    // The controls as the device now has them (empty: keep what is shown).
    using Reader = std::function<std::vector<DeviceControlInfo>()>;

    TCameraSettingsDialog(const std::vector<DeviceControlInfo>& controls, Writer write, Reader reread,
                          QWidget* parent = nullptr);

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

signals:
    // A value the device accepted.
    void ControlWritten(const lensorva::DeviceControlInfo& control, long long value);

private:
    QWidget* CreateEditor(Row& row);
    void Write(unsigned id, long long value);
    // Shows what the device holds now: a write can change other controls (an auto
    // switch activates or greys its value) or be refused.
    void Refresh();
    void ShowState(Row& row);

    Writer write_;
    Reader reread_;
    std::map<unsigned, Row> rows_;
    QLabel* status_ = nullptr;
};

} // namespace lensorva
