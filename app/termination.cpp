// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/termination.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

namespace lensorva {

void EndOnTerminationSignal(QWidget& mainWindow)
{
    // Collected first: rejecting one dialog may end others along with it.
    QList<QPointer<QDialog>> dialogs;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible() && dialog->isModal())
            dialogs << dialog;
    for (const QPointer<QDialog>& dialog : dialogs)
        if (dialog && dialog->isVisible())
            dialog->reject();
    mainWindow.close();
}

} // namespace lensorva
