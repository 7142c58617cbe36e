#include "camera/control_track_bar.h"

#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>
#include <QWheelEvent>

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

} // namespace lensorva
