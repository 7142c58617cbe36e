// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/modal_watcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QWindow>

namespace lensorva::test {

namespace {
// Polls every 5 ms for the active modal widget and hands each new one to the handler once, marking
// it with the kSeen property so later ticks skip it. The timer fires in whatever event loop is
// running, so a dialog's own loop drives it too. ClickThroughWindow sends a mouse click at a
// button's center through its top-level window.
const char* const kSeen = "lensorva-test-seen";
}

ModalWatcher::ModalWatcher(std::function<void(QWidget&)> handler) : handler_(std::move(handler))
{
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, &ModalWatcher::Look);
    timer_.start();
}

void ModalWatcher::Look()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || modal->property(kSeen).toBool())
        return;
    modal->setProperty(kSeen, true);
    handler_(*modal);
}

void ClickThroughWindow(QAbstractButton& button)
{
    QWidget* window = button.window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, button.mapTo(window, button.rect().center()));
}

} // namespace lensorva::test
