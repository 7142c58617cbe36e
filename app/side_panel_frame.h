// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QEvent>
#include <QFrame>

#include <functional>

namespace lensorva {

// The side panel's frame; its owner follows each change of its width (the
// animation, the pin, the layout) to place the view beside it.
class TSidePanelFrame : public QFrame {
    Q_OBJECT
public:
    explicit TSidePanelFrame(QWidget* parent = nullptr) : QFrame(parent) { }
    std::function<void()> OnResize;

protected:
    bool event(QEvent* event) override
    {
        const bool handled = QFrame::event(event);
        // The rows moved the lists (a camera with other controls): the panel's height follows.
        if (event->type() == QEvent::LayoutRequest && OnResize)
            OnResize();
        return handled;
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QFrame::resizeEvent(event);
        if (OnResize)
            OnResize();
    }
};

} // namespace lensorva
