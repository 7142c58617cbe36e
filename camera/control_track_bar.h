#pragma once

#include <QSlider>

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
    void SetStep(int step) { FStep = step; }

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    void ShowPositionTip();

    int FStep = 1;
};

// The step of a row's slider (1 for any other slider).
int TrackBarStep(const QSlider* slider);
void SetTrackBarStep(QSlider* slider, int step);

} // namespace lensorva
