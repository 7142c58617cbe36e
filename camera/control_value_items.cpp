// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera/control_value_items.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

namespace lensorva {

ControlValueItems AddControlValueItems(QMenu& menu)
{
    // Every action gets a fixed object name, which stays the same whatever language the caption is
    // translated into.
    QAction* separator = menu.addSeparator();
    separator->setObjectName(QStringLiteral("N8"));
    // Appends one action with its translated caption and object name, and returns it so the caller
    // can make it checkable.
    const auto addItem = [&menu](const QString& caption, const QString& name) {
        QAction* item = menu.addAction(caption);
        item->setObjectName(name);
        return item;
    };
    ControlValueItems items;
    items.keep = addItem(QCoreApplication::translate("ControlValueItems", "Keep Control Values"),
                         QStringLiteral("KeepControlValues1"));
    // Only "Keep" is a check item. Export and import are plain commands that are left unchecked
    // and unconnected.
    items.keep->setCheckable(true);
    items.exportValues = addItem(QCoreApplication::translate("ControlValueItems", "Export Control Values..."),
                                 QStringLiteral("ExportControlValues1"));
    items.importValues = addItem(QCoreApplication::translate("ControlValueItems", "Import Control Values..."),
                                 QStringLiteral("ImportControlValues1"));
    // The `hold` field is not set here and stays nullptr.
    return items;
}

KeeperItems AddKeeperItems(QMenu& menu)
{
    KeeperItems items;
    // No separator is added here. Both actions are checkable and start unchecked, as a new QAction
    // does.
    items.hold = menu.addAction(QCoreApplication::translate("ControlValueItems", "Hold Kept Values"));
    items.hold->setObjectName(QStringLiteral("HoldKeptValues1"));
    items.hold->setCheckable(true);
    items.background =
        menu.addAction(QCoreApplication::translate("ControlValueItems", "Keep Values in the Background"));
    items.background->setObjectName(QStringLiteral("KeepValuesInBackground1"));
    items.background->setCheckable(true);
    return items;
}

} // namespace lensorva
