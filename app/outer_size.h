// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QRect>
#include <QSize>

#include <functional>
#include <optional>

class QWidget;

namespace lensorva {

// Gives a top-level window an outer size (frame included). Qt sizes a window by
// its inside, and the frame of a window that has not been shown yet is unknown
// (0 under X11 until the window manager has framed it). So the size is applied
// with the frame known now and applied again once the real frame shows up;
// without that, a restored window would grow by its frame on every start.
void ResizeToOuterSize(QWidget* window, QSize outer);

// Gives a window its design inside, cut so that the window with its frame fits
// the work area, and centres it there; corrected again once the frame is known.
void FitToWorkArea(QWidget* window, QSize designInner, QRect workArea);

// Watches a window until the frame of its normal state is known (or it has been
// painted in its normal state without a frame), then hands that frame to `apply`.
// A window shown maximized keeps the watch until it is first restored: the frame
// of a maximized window says nothing about the normal one, and the size Qt
// restores is the inside it was given before the frame was known.
class OuterSizeKeeper : public QObject {
    Q_OBJECT
public:
    using Apply = std::function<void(QSize frame)>;
    OuterSizeKeeper(QWidget* window, Apply apply);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr int kSettleMs = 500;
    static constexpr int kRestoreSettleMs = 250;
    void ApplyFrame(QSize frame);
    void ApplyAfterRestore();
    void Finish();

    QWidget* FWindow;
    Apply FApply;
    std::optional<QSize> FApplied; // the frame last applied
    bool FWasMaximized = false;
    bool FRestoreTimer = false;
};

} // namespace lensorva
