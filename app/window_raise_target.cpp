// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_raise_target.h"

#include <QWidget>

namespace lensorva {

void WindowRaiseTarget::RaiseWindow()
{
    // Out of the task bar as it was before, maximized or not.
    FWindow.setWindowState(FWindow.windowState() & ~Qt::WindowMinimized);
    FWindow.show();
    FWindow.raise();
    FWindow.activateWindow();
}

} // namespace lensorva
