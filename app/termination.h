// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace lensorva {

// What a termination signal (SIGTERM, SIGINT, SIGHUP) does: every modal dialog is
// closed as if cancelled, so no nested dialog loop keeps the process waiting, then
// the main window closes the normal way (settings saved, capture stopped).
void EndOnTerminationSignal(QWidget& mainWindow);

} // namespace lensorva
