// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class QAbstractButton;
class QWidget;

namespace lensorva::test {

// Calls `handler` once for each modal window that comes up while it lives (the
// handler usually records it and answers it), also inside nested dialog loops.
class ModalWatcher : public QObject {
public:
    explicit ModalWatcher(std::function<void(QWidget&)> handler);

private:
    void Look();

    std::function<void(QWidget&)> handler_;
    QTimer timer_;
};

// Clicks `button` the way a mouse does: through its window, so a window that a
// modal dialog blocks does not take the click.
void ClickThroughWindow(QAbstractButton& button);

} // namespace lensorva::test
