// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "processing/frame_display.h"
#include "view/drag_gesture.h"

#include <QObject>
#include <QPalette>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <optional>

class QAbstractButton;
class QAction;
class QScrollArea;
class QWidget;

namespace lensorva {

class ILogSink;
class IShownFrame;
class IStatusPanels;
class TViewImage;

// The picture's view: zoom with the wheel, scrolling by dragging, the pixel
// read-out, the window's key-up copy and copying the shown picture (saving it is
// the SnapshotController's). It shows what the frame loop finished at the current zoom.
class ViewController : public QObject, public IFrameDisplay {
    Q_OBJECT
public:
    // `window` receives the wheel and key events; the view `image` sits in the scroll
    // area `box`. The controller takes the image's mouse and drag signals itself.
    ViewController(QWidget& window, TViewImage& image, QScrollArea& box, IStatusPanels& status, ILogSink& log,
                   IShownFrame& shown);
    ~ViewController() override;

    // The start of the window: 1:1 and an empty view.
    void Start();

    // A wheel turn of `delta` (whole notches of 120, positive: away from the user) at the
    // screen position `mousePos` with `buttons` held; true when the view took it.
    bool Wheel(Qt::MouseButtons buttons, int delta, QPoint mousePos);
    // A drag reported by `sender` (a view inside a scroll area) at (x, y) of the view.
    void DragOver(QObject* sender, int x, int y, TDragState state);
    // The mouse over the view at (x, y): the read-out of the pixel under it.
    void MouseMove(int x, int y);
    // A key released anywhere in the window.
    void KeyUp(int key, Qt::KeyboardModifiers modifiers);
    // The pointer left the view: the read-out goes with it.
    void PointerLeft();
    // Zoom keys: one step of the keys' ladder per step (positive: in), or back to
    // 1:1, around the middle of the visible part of the picture.
    void ZoomBySteps(int steps);
    void ZoomToActualSize();
    void CopyPicture();

    // IFrameDisplay
    void ShowPicture(QImage* picture, QSize frameSize) override;
    void ShowNoPicture() override;
    double ViewZoom() const override { return FZoomFactor; }

    double ZoomFactor() const { return FZoomFactor; }
    // Sets the factor the next frame is shown at (tests start from a given zoom).
    void SetZoomFactor(double zoom) { FZoomFactor = zoom; }

    // "Fit to Window" (key F): the picture scaled to the view, aspect kept, following
    // its size; the operator's choice, kept in the settings file once one is named.
    QAction& FitAction() const { return *FFitAction; }
    void SetFit(bool fit);
    bool Fitting() const { return FFitting; }
    // Reads the kept choice of fitting from `settingsFile`, where it is written from now on.
    void LoadViewSettings(const QString& settingsFile);
    // Where the zoom is shown ("Fit 47 %", "100 %"); a click on it turns fitting on or off.
    void SetZoomReadout(QAbstractButton& readout);
    // The view alone on the screen: fitted on black while there; back, as it was.
    void SetFullScreen(bool onScreen);
    // The wheel and key releases of another window that shows the view (the screen's),
    // while that window lives.
    void WatchWindow(QWidget& window);
    // Where the current drag entered the view, in its client coordinates.
    QPoint DragOrigin() const { return FDragOrigin; }
signals:
    // The shown picture, of `size`, went to the clipboard.
    void PictureCopied(QSize size);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Copy();
    void ZoomAroundCentre(double zoom);
    // Fits the shown frame to the view when fitting; shows the zoom either way.
    void ApplyFit();
    // A zoom of the operator's ends fitting; the view scrolls again.
    void EndFit();
    void SetFittedLayout(bool fitted);
    void ShowZoom();
    void ShowReadout();
    void SaveFitChoice() const;

    TViewImage& FImage;
    QScrollArea& FBox;
    IStatusPanels& FStatus;
    ILogSink& FLog;
    IShownFrame& FShown;
    double FZoomFactor = 1.0;
    QPoint FDragOrigin;
    QAction* FFitAction = nullptr;
    bool FFitting = false;
    QString FSettingsFile; // empty: the choice is not kept
    QPointer<QAbstractButton> FZoomReadout;
    std::optional<QPoint> FReadPixel; // the frame pixel the read-out shows
    // What full screen changed, for its end.
    struct TWindowedView {
        double zoom = 1.0;
        bool fitting = false;
        QPoint scroll;
        QPalette palette;
    };
    std::optional<TWindowedView> FWindowed;
};

} // namespace lensorva
