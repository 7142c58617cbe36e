#pragma once

#include <QObject>
#include <QSize>

class QWidget;

namespace lensorva {

// Gives a top-level window an outer size (frame included). Qt sizes a window by
// its inside, and the frame of a window that has not been shown yet is unknown
// (0 under X11 until the window manager has framed it). So the size is applied
// with the frame known now and applied again once the real frame shows up;
// without that, a restored window would grow by its frame on every start.
void ResizeToOuterSize(QWidget* window, QSize outer);

// Watches a window until its frame is known or it has first been painted.
class OuterSizeKeeper : public QObject {
    Q_OBJECT
public:
    OuterSizeKeeper(QWidget* window, QSize outer);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    QSize outer_;
};

} // namespace lensorva
