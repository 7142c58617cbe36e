// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/zoom_keys.h"

#include "view/view_controller.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>

namespace lensorva {

// Adds three shortcut actions to the window, each calling the view controller's zoom methods; the
// lambdas hold `view` by reference, so it must outlive the window's actions.
void AddZoomKeys(QWidget& target, ViewController& view)
{
    const auto add = [&target](const char* name, QList<QKeySequence> keys, auto act) {
        auto* action = new QAction(&target);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcuts(keys);
        // The target is both the action's parent and the connection's context, so the action and
        // its connection end with the window.
        QObject::connect(action, &QAction::triggered, &target, act);
        target.addAction(action);
    };
    add("ZoomInAction", {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
        [&view] { view.ZoomBySteps(1); });
    add("ZoomOutAction", {QKeySequence(Qt::CTRL | Qt::Key_Minus)}, [&view] { view.ZoomBySteps(-1); });
    add("ZoomResetAction", {QKeySequence(Qt::CTRL | Qt::Key_0)}, [&view] { view.ZoomToActualSize(); });
}

} // namespace lensorva
