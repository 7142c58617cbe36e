// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <functional>

class QAction;
class QWidget;

namespace lensorva {

// Space starts capture, or stops it while it runs, anywhere in `window` except where
// the widget with the focus uses Space itself (a button, a check box, a slider, a
// combo box, a text field): there Space does what it always did.
class StartStopKey : public QObject {
    Q_OBJECT
public:
    StartStopKey(QWidget& window, std::function<bool()> capturing, std::function<void()> start,
                 std::function<void()> stop);

    // True when `widget` takes Space as a key of its own.
    static bool UsesSpace(const QWidget* widget);
    QAction& Action() const { return *FAction; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& FWindow;
    QAction* FAction;
};

} // namespace lensorva
