// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QAction;
class QMenu;

namespace lensorva {

// The Device menu's items of the kept control values.
struct ControlValueItems {
    QAction* keep = nullptr; // "Keep Control Values", a check item
    QAction* exportValues = nullptr;
    QAction* importValues = nullptr;
    QAction* hold = nullptr; // "Hold Kept Values", a check item
};

// The Device menu's items of the background keeper.
struct KeeperItems {
    QAction* hold = nullptr;       // "Hold Kept Values", a check item
    QAction* background = nullptr; // "Keep Values in the Background", a check item
};

// Appends the two items to `menu`; nothing is connected yet.
KeeperItems AddKeeperItems(QMenu& menu);

// Appends a separator and the three items to `menu`; nothing is connected yet.
ControlValueItems AddControlValueItems(QMenu& menu);

} // namespace lensorva
