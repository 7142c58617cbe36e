// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera/format_list_box.h"

#include <QKeyEvent>

namespace lensorva {

// Return and keypad Enter both become VK_RETURN (13), and every other key passes through with its
// Qt code unchanged.
int VirtualKeyOf(int qtKey)
{
    if (qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter)
        return VK_RETURN;
    return qtKey;
}

TFormatListBox::TFormatListBox(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
}

int TFormatListBox::ItemIndex() const
{
    const QListWidgetItem* item = currentItem();
    // A current item can remain after clearSelection, so an unselected current item still counts
    // as no selection and gives -1.
    return item && item->isSelected() ? row(item) : -1;
}

void TFormatListBox::SetItemIndex(int index)
{
    // An index out of range clears both the current row and the selection, so ItemIndex then
    // reports -1.
    if (index < 0 || index >= count()) {
        setCurrentRow(-1);
        clearSelection();
        return;
    }
    setCurrentRow(index);
}

void TFormatListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base handler runs first, so the selection is up to date before DblClick is emitted,
    // whether or not the click hit an item.
    QListWidget::mouseDoubleClickEvent(event);
    emit DblClick();
}

void TFormatListBox::keyReleaseEvent(QKeyEvent* event)
{
    QListWidget::keyReleaseEvent(event);
    // Auto-repeat releases are skipped, so a held key is reported once, when it is really
    // released.
    if (!event->isAutoRepeat())
        emit KeyUp(VirtualKeyOf(event->key()), event->modifiers());
}

} // namespace lensorva
