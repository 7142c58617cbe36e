// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera/camera_combo_box.h"

#include <QSignalBlocker>

namespace lensorva {

TCameraComboBox::TCameraComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    // A pick by mouse, arrow keys or a typed letter; selecting from code is no pick.
    connect(this, &QComboBox::activated, this, [this](int) { emit Change(); });
}

void TCameraComboBox::ClearEntries()
{
    const QSignalBlocker blocker(this);
    clear();
}

} // namespace lensorva
