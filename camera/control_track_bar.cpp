// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera/control_track_bar.h"

#include <QLabel>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>

namespace lensorva {

TControlTrackBar::TControlTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    setTickPosition(QSlider::NoTicks);
    setRange(0, 10);
    setSingleStep(1);
    setPageStep(2);
    setValue(0);
    connect(this, &QSlider::sliderMoved, this, [this] { ShowPositionTip(); });
    connect(this, &QSlider::sliderPressed, this, [this] { ShowPositionTip(); });
    connect(this, &QSlider::sliderReleased, this, [] { QToolTip::hideText(); });
}

void TControlTrackBar::SetStep(int step)
{
    FStep = step;
    const int keyStep = std::max(step, 1);
    setSingleStep(keyStep);
    setPageStep(10 * keyStep);
}

void TControlTrackBar::ShowValueIn(QLabel* label, std::function<QString(int)> text)
{
    FValueLabel = label;
    FValueText = std::move(text);
    ShowValue();
}

void TControlTrackBar::SetShownValue(int value)
{
    const QSignalBlocker block(this);
    setValue(value);
    ShowValue();
}

void TControlTrackBar::sliderChange(SliderChange change)
{
    QSlider::sliderChange(change);
    // Also while the signals are blocked: the label never lags behind the position.
    if (change == SliderValueChange || change == SliderRangeChange)
        ShowValue();
}

void TControlTrackBar::ShowValue()
{
    if (FValueLabel)
        FValueLabel->setText(FValueText ? FValueText(value()) : QString::number(value()));
    // Once the hint shows a value (after a mode change), it shows the current one: a hint
    // left at an older value contradicts the label beside it.
    bool valueHint = false;
    toolTip().toInt(&valueHint);
    if (valueHint)
        setToolTip(QString::number(value()));
}

void TControlTrackBar::wheelEvent(QWheelEvent* event)
{
    // Left to the parents, up to the scroll area around the panel.
    event->ignore();
}

void TControlTrackBar::ShowPositionTip()
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // Above the thumb, so the finger or pointer does not hide it.
    const QPoint anchor = mapToGlobal(QPoint(handle.center().x(), handle.top() - 28));
    QToolTip::showText(anchor, QString::number(sliderPosition()), this);
}

int TrackBarStep(const QSlider* slider)
{
    const auto* trackBar = qobject_cast<const TControlTrackBar*>(slider);
    return trackBar ? trackBar->Step() : 1;
}

void SetTrackBarStep(QSlider* slider, int step)
{
    if (auto* trackBar = qobject_cast<TControlTrackBar*>(slider))
        trackBar->SetStep(step);
}

void SetShownValue(QSlider* slider, int value)
{
    if (auto* trackBar = qobject_cast<TControlTrackBar*>(slider)) {
        trackBar->SetShownValue(value);
        return;
    }
    const QSignalBlocker block(slider);
    slider->setValue(value);
}

} // namespace lensorva
