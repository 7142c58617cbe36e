// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ipc/remote_window.h"

class QWidget;

namespace lensorva {

// The window commands acting on the main window.
class WindowRaiseTarget final : public IWindowTarget {
public:
    explicit WindowRaiseTarget(QWidget& window) : FWindow(window) { }
    void RaiseWindow() override;

private:
    QWidget& FWindow;
};

} // namespace lensorva
