// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>

class QAction;
class QScrollArea;
class QWidget;

namespace lensorva {

// F11 shows the picture alone on the whole screen; F11 or Esc brings it back into
// the window. The picture's scroll area moves into a screen-filling window of its
// own and back, so the view keeps its zoom, scrolling and read-out throughout.
class FullScreenView : public QObject {
    Q_OBJECT
public:
    // `window` gets the F11 key; `box` is the view's scroll area inside it; `relayout`
    // places the window's widgets again once the view is back.
    FullScreenView(QWidget& window, QScrollArea& box, std::function<void()> relayout);
    // A view still on the screen goes back first, so the window gets all its parts.
    ~FullScreenView() override;

    void Enter();
    void Leave();
    void Toggle();
    bool Active() const { return FScreen != nullptr; }
    // The screen-filling window while active; null otherwise. Keys of the view are
    // added to it as well.
    QWidget* Screen() const { return FScreen; }
    // The window's F11 item, for a menu.
    QAction& ToggleAction() const { return *FToggle; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The view went onto the screen (true) or back into the window (false).
    void Changed(bool active);

private:
    QWidget& FWindow;
    QScrollArea& FBox;
    std::function<void()> FRelayout;
    QAction* FToggle = nullptr;
    QWidget* FScreen = nullptr; // owned while active: a window of its own, no parent
    QPointer<QWidget> FHomeParent;
    QRect FHomeGeometry;
};

} // namespace lensorva
