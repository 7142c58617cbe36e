// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera/preset.h"

#include <QComboBox>
#include <QListWidget>

namespace lensorva {

// Items are compared whole and case-insensitively; the first match wins, so with duplicates the
// lowest index is returned, and an empty list gives -1.
int IndexOfEntry(const QComboBox& list, const QString& text)
{
    for (int i = 0; i < list.count(); ++i)
        if (list.itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Works like the combo box search, over the list widget's items.
int IndexOfEntry(const QListWidget& list, const QString& text)
{
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->text().compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace lensorva
