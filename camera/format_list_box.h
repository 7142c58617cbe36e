// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QListWidget>

namespace lensorva {

// Virtual-key code of Enter, as key handlers receive it.
constexpr int VK_RETURN = 13;

// Windows virtual-key code of a Qt key (letters, digits and Enter; other keys keep Qt's code).
int VirtualKeyOf(int qtKey);

// The format list: a double click anywhere on it, and every released key, are reported.
class TFormatListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TFormatListBox(QWidget* parent = nullptr);

    // Index of the selected entry, -1 when none.
    int ItemIndex() const;
    void SetItemIndex(int index);

signals:
    void DblClick();
    void KeyUp(int key, Qt::KeyboardModifiers shift);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};

} // namespace lensorva
