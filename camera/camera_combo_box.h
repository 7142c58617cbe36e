// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>

namespace lensorva {

// The camera list: a drop-down to pick an entry from, never a field to type in (a
// keystroke that left no camera chosen used to stop the capture and empty the formats).
// Letters jump to a name as in any list. `Change` is raised only by the operator's
// pick; code that selects an entry raises nothing. With no entry chosen it shows its
// placeholder text.
class TCameraComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TCameraComboBox(QWidget* parent = nullptr);

    // Removes every entry without raising `Change`; the placeholder shows until one is chosen.
    void ClearEntries();

signals:
    void Change();
};

} // namespace lensorva
