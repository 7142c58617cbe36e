// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSlider>

#include <functional>

class QLabel;

namespace lensorva {

// The slider of a control row: horizontal, no tick marks, range 0 to 10, arrow keys
// move by 1 and page keys by 2. It carries the device's step, which its change handler
// snaps to, and shows its position above the thumb while it is dragged. It takes no
// wheel: a wheel turned over the panel scrolls the panel and writes nothing.
class TControlTrackBar : public QSlider {
    Q_OBJECT
public:
    explicit TControlTrackBar(QWidget* parent = nullptr);

    int Step() const { return FStep; }
    // The device's step; the keys follow it: an arrow moves one step, a page key ten.
    void SetStep(int step);

    // The label beside the slider that shows its value, as `text` writes it. It follows
    // every change of the position, however it came.
    void ShowValueIn(QLabel* label, std::function<QString(int)> text);
    QLabel* ValueLabel() const { return FValueLabel; }
    // The one way the program shows a value in the row: the position set without
    // raising the row's handler (nothing is written), and the label beside it with it.
    void SetShownValue(int value);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void sliderChange(SliderChange change) override;

private:
    void ShowPositionTip();
    void ShowValue();

    int FStep = 1;
    QLabel* FValueLabel = nullptr;
    std::function<QString(int)> FValueText;
};

// The step of a row's slider (1 for any other slider).
int TrackBarStep(const QSlider* slider);
void SetTrackBarStep(QSlider* slider, int step);
// Shows `value` in a row (TControlTrackBar::SetShownValue); any other slider only moves,
// without raising its handlers.
void SetShownValue(QSlider* slider, int value);

} // namespace lensorva
