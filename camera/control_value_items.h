#pragma once

class QAction;
class QMenu;

namespace lensorva {

// The Device menu's items of the kept control values.
struct ControlValueItems {
    QAction* keep = nullptr; // "Keep Control Values", a check item
    QAction* exportValues = nullptr;
    QAction* importValues = nullptr;
};

// Appends a separator and the three items to `menu`; nothing is connected yet.
ControlValueItems AddControlValueItems(QMenu& menu);

} // namespace lensorva
