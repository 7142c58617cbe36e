// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera/camera_settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <exception>

namespace lensorva {

namespace {

// Device ranges are 64-bit but Qt editors take int, so out-of-range values are clamped to the int
// bounds: 5000000000 becomes 2147483647.
int ToInt(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

} // namespace

TCameraSettingsDialog::TCameraSettingsDialog(const std::vector<DeviceControlInfo>& controls, Writer write,
                                             Reader reread, QWidget* parent, Watcher watch)
    : QDialog(parent), FWrite(std::move(write)), FReread(std::move(reread)), FWatch(std::move(watch))
{
    // The drag timer is single-shot and is restarted only by a new dragged value. The watch timer
    // exists only when a watcher is given and fires every 200 ms.
    FDragTimer = new QTimer(this);
    FDragTimer->setSingleShot(true);
    FDragTimer->setInterval(kDragWriteIntervalMs);
    connect(FDragTimer, &QTimer::timeout, this, &TCameraSettingsDialog::FlushDraggedValues);
    if (FWatch) {
        FWatchTimer = new QTimer(this);
        FWatchTimer->setInterval(kWatchIntervalMs);
        connect(FWatchTimer, &QTimer::timeout, this, &TCameraSettingsDialog::PollDeviceChanges);
        FWatchTimer->start();
    }
    setObjectName(QStringLiteral("CameraSettingsDialog"));
    setWindowTitle(tr("Camera Settings"));
    setModal(true);

    auto* content = new QWidget;
    auto* grid = new QGridLayout(content);
    int line = 0;
    // Rows are keyed by control id. ShowState runs after CreateEditor because it fills the widgets
    // that CreateEditor made.
    for (const DeviceControlInfo& info : controls) {
        Row& row = FRows[info.id];
        row.info = info;
        row.label = new QLabel(QString::fromStdString(info.name), content);
        grid->addWidget(row.label, line, 0);
        grid->addWidget(CreateEditor(row), line, 1);
        ShowState(row);
        ++line;
    }
    // One width for every spin box keeps the sliders' ends aligned.
    int spinWidth = 0;
    // This takes two passes: first the widest spin box hint is found, then every spin box is set
    // to that width.
    for (const auto& [id, row] : FRows)
        if (row.spinBox)
            spinWidth = std::max(spinWidth, row.spinBox->sizeHint().width());
    for (auto& [id, row] : FRows)
        if (row.spinBox)
            row.spinBox->setFixedWidth(spinWidth);
    // The empty row after the last control takes the spare height, so the rows stay packed at the
    // top.
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(line, 1);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    FStatus = new QLabel(this);
    FStatus->setObjectName(QStringLiteral("status"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addWidget(FStatus);
    layout->addWidget(buttons);
    resize(640, 640);
}

QWidget* TCameraSettingsDialog::CreateEditor(Row& row)
{
    const DeviceControlInfo& info = row.info;
    const unsigned id = info.id;
    auto* editor = new QWidget;
    auto* layout = new QHBoxLayout(editor);
    layout->setContentsMargins(0, 0, 0, 0);
    switch (info.kind) {
    case DeviceControlInfo::Kind::Integer: {
        row.slider = new QSlider(Qt::Horizontal, editor);
        row.spinBox = new QSpinBox(editor);
        row.slider->setRange(ToInt(info.minimum), ToInt(info.maximum));
        row.spinBox->setRange(ToInt(info.minimum), ToInt(info.maximum));
        // A step of 0 or less becomes 1. The page step uses the same step, so a click beside the
        // handle moves one step too.
        const int step = std::max(1, ToInt(info.step));
        row.slider->setSingleStep(step);
        row.slider->setPageStep(step);
        row.spinBox->setSingleStep(step);
        // Typing 150 is one value, not 1, 15 and 150: written on Return, when the focus
        // leaves, or on an arrow step.
        row.spinBox->setKeyboardTracking(false);
        layout->addWidget(row.slider, 1);
        layout->addWidget(row.spinBox);
        // The spin box is the one source of writes; the slider only drives it.
        connect(row.slider, &QSlider::valueChanged, row.spinBox, &QSpinBox::setValue);
        connect(row.spinBox, &QSpinBox::valueChanged, row.slider, &QSlider::setValue);
        // A slider drag reaches Edited through the spin box while the slider is still down, so the
        // value is gathered instead of written.
        connect(row.spinBox, &QSpinBox::valueChanged, this, [this, id](int value) { Edited(id, value); });
        connect(row.slider, &QSlider::sliderReleased, this, &TCameraSettingsDialog::FlushDraggedValues);
        break;
    }
    case DeviceControlInfo::Kind::Boolean:
        row.checkBox = new QCheckBox(editor);
        layout->addWidget(row.checkBox);
        // The boolean is written as 1 or 0.
        connect(row.checkBox, &QCheckBox::toggled, this, [this, id](bool checked) { Write(id, checked ? 1 : 0); });
        break;
    case DeviceControlInfo::Kind::Menu:
        row.comboBox = new QComboBox(editor);
        for (const auto& [value, text] : info.menuItems)
            row.comboBox->addItem(QString::fromStdString(text), QVariant::fromValue(value));
        layout->addWidget(row.comboBox, 1);
        // The row is looked up when the signal fires. Index -1, meaning no item, writes nothing.
        connect(row.comboBox, &QComboBox::currentIndexChanged, this, [this, id](int index) {
            const Row& current = FRows.at(id);
            if (index >= 0)
                Write(id, current.comboBox->itemData(index).toLongLong());
        });
        break;
    case DeviceControlInfo::Kind::Button:
        row.button = new QPushButton(QString::fromStdString(info.name), editor);
        layout->addWidget(row.button);
        layout->addStretch(1);
        // Each click writes 1.
        connect(row.button, &QPushButton::clicked, this, [this, id] { Write(id, 1); });
        break;
    }
    return editor;
}

// An editor is enabled only when its control is both active and writable. A menu value with no
// matching item makes findData return -1, so the combo box shows no selection.
void TCameraSettingsDialog::ShowState(Row& row)
{
    const DeviceControlInfo& info = row.info;
    const bool enabled = !info.inactive && !info.readOnly;
    for (QWidget* widget :
         std::initializer_list<QWidget*>{row.label, row.slider, row.spinBox, row.checkBox, row.comboBox, row.button})
        if (widget)
            widget->setEnabled(enabled);
    // Showing the device's state is not a change by the operator: nothing is written.
    // A slider in the operator's hand keeps where the hand put it.
    if (row.slider && !row.slider->isSliderDown()) {
        const QSignalBlocker blockSlider(row.slider);
        const QSignalBlocker blockSpin(row.spinBox);
        row.slider->setValue(ToInt(info.value));
        row.spinBox->setValue(ToInt(info.value));
    }
    if (row.checkBox) {
        const QSignalBlocker block(row.checkBox);
        row.checkBox->setChecked(info.value != 0);
    }
    if (row.comboBox) {
        const QSignalBlocker block(row.comboBox);
        row.comboBox->setCurrentIndex(row.comboBox->findData(QVariant::fromValue(info.value)));
    }
}

// While the slider is down, only the latest value per id is kept. The timer is started only if it
// is idle, so writes happen at most once per 60 ms: 10, 12 and 15 within one interval write only
// 15.
void TCameraSettingsDialog::Edited(unsigned id, long long value)
{
    const auto it = FRows.find(id);
    if (it != FRows.end() && it->second.slider && it->second.slider->isSliderDown()) {
        FDragged[id] = value;
        if (!FDragTimer->isActive())
            FDragTimer->start();
        return;
    }
    // A direct edit drops any gathered value for that id, so an older dragged value cannot be
    // written after it.
    FDragged.erase(id);
    Write(id, value);
}

void TCameraSettingsDialog::FlushDraggedValues()
{
    // Stopping the timer matters when a slider release calls this before the timer fires. The map
    // is moved out and then cleared, because a moved-from map's contents are unspecified.
    FDragTimer->stop();
    const std::map<unsigned, long long> values = std::move(FDragged);
    FDragged.clear();
    for (const auto& [id, value] : values)
        Write(id, value);
}

void TCameraSettingsDialog::Write(unsigned id, long long value)
{
    // Called from widget signals and timers: nothing may escape to Qt.
    try {
        // at() throws for an unknown id, and the catch below shows that on the status line. With
        // no writer, every value counts as refused.
        const Row& row = FRows.at(id);
        const ControlWriteResult result = FWrite ? FWrite(id, value) : ControlWriteResult(false);
        if (result.ok) {
            FStatus->clear();
            emit ControlWritten(row.info, value);
        } else {
            // Example of the message: "Brightness: the device did not accept 300", followed by ":
            // " and the reason when the device gave one, then a full stop.
            QString text = tr("%1: the device did not accept %2").arg(QString::fromStdString(row.info.name)).arg(value);
            if (!result.error.empty())
                text += QStringLiteral(": ") + QString::fromStdString(result.error);
            FStatus->setText(text + u'.');
        }
        // The device is re-read after both success and refusal, so the editors show what the
        // device actually holds.
        Refresh();
    } catch (const std::exception& error) {
        FStatus->setText(QString::fromUtf8(error.what()));
    }
}

void TCameraSettingsDialog::PollDeviceChanges()
{
    // Called from a timer: nothing may escape to Qt.
    try {
        // Entries whose id has no row are skipped in Apply.
        if (FWatch)
            for (const DeviceControlInfo& info : FWatch())
                Apply(info);
    } catch (const std::exception& error) {
        FStatus->setText(QString::fromUtf8(error.what()));
    }
}

void TCameraSettingsDialog::Apply(const DeviceControlInfo& info)
{
    const auto it = FRows.find(info.id);
    if (it == FRows.end())
        return;
    // Only the value and the two state flags are updated; kind, range and menu items keep what the
    // dialog was built with.
    it->second.info.value = info.value;
    it->second.info.inactive = info.inactive;
    it->second.info.readOnly = info.readOnly;
    ShowState(it->second);
}

void TCameraSettingsDialog::Refresh()
{
    if (!FReread)
        return;
    for (const DeviceControlInfo& info : FReread()) {
        const auto it = FRows.find(info.id);
        // An entry whose kind differs from the row's is skipped, so an editor never shows a value
        // meant for another kind. An empty result leaves the display as it is.
        if (it != FRows.end() && it->second.info.kind == info.kind)
            Apply(info);
    }
}

const TCameraSettingsDialog::Row* TCameraSettingsDialog::RowOf(unsigned id) const
{
    const auto it = FRows.find(id);
    // The pointer stays valid as long as the dialog lives, because rows are never removed and map
    // nodes do not move.
    return it == FRows.end() ? nullptr : &it->second;
}

QString TCameraSettingsDialog::StatusText() const
{
    return FStatus->text();
}

} // namespace lensorva
