// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/image_menu.h"

#include "app/image_list.h"
#include "app/tag.h"
#include "processing/frame_loop.h"
#include "processing/image_process.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>

#include <typeinfo>

namespace lensorva {

namespace {

// The menu item a mode handler was called for; anything else is a programming error.
QAction& MenuItem(QObject* Sender)
{
    // qobject_cast yields null both for a null Sender and for any object that is not a QAction,
    // and both are reported as std::bad_cast.
    auto* item = qobject_cast<QAction*>(Sender);
    if (!item)
        throw std::bad_cast();
    return *item;
}

// One exclusive radio group of the menu, in the menu's merge group `groupIndex`, with an
// item per table entry; the table's captions are the window's texts.
template <typename Table>
std::array<QAction*, std::tuple_size_v<Table>> AddRadioItems(QMenu& menu, int groupIndex, const Table& table)
{
    // The group is parented to the menu, so the menu deletes it; being exclusive, checking one
    // item unchecks the others.
    auto* group = new QActionGroup(&menu);
    group->setProperty("GroupIndex", groupIndex);
    group->setExclusive(true);
    std::array<QAction*, std::tuple_size_v<Table>> items{};
    for (size_t i = 0; i < table.size(); ++i) {
        // The caption is looked up in the window's translation context, so table captions
        // translate with the window's own texts.
        QAction* item = menu.addAction(QCoreApplication::translate("lensorva::TForm1", table[i].caption));
        item->setObjectName(QString::fromLatin1(table[i].itemName));
        item->setCheckable(true);
        item->setProperty("GroupIndex", groupIndex);
        // The tag holds the table entry's id, which the click handlers cast back to the
        // orientation or filter.
        SetTag(item, table[i].id);
        group->addAction(item);
        items[i] = item;
    }
    // The table must hold at least one entry, since front() is called on the result.
    items.front()->setChecked(true);
    return items;
}

} // namespace

std::array<QAction*, 4> AddOrientationItems(QMenu& menu)
{
    const std::array<QAction*, 4> items = AddRadioItems(menu, 2, kOrientations);
    // Icon i is glyph i of ImageList1Icon, so the orientation table's order must match normal,
    // mirror, upside down, rotated 180.
    for (size_t i = 0; i < items.size(); ++i)
        items[i]->setIcon(ImageList1Icon(static_cast<int>(i)));
    menu.setDefaultAction(items.front());
    return items;
}

std::array<QAction*, 6> AddFilterItems(QMenu& menu)
{
    return AddRadioItems(menu, 3, kFilters);
}

ImageModes::ImageModes(QMenu& imageMenu, QAction& normal, QAction& mirror, QAction& noFilter, FrameLoop& frames)
    : FImageMenu(imageMenu), FNormal(normal), FMirror(mirror), FNoFilter(noFilter), FFrames(frames)
{
}

void ImageModes::OrientationItemClick(QObject* Sender)
{
    QAction& item = MenuItem(Sender);
    item.setChecked(true);
    FImageMenu.setDefaultAction(&item);
    // The tag is cast back to Orientation and looked up in the table, and the frame loop receives
    // that entry's id.
    FFrames.SetFlipMode(OrientationOf(static_cast<Orientation>(Tag(&item))).id);
}

void ImageModes::FilterItemClick(QObject* Sender)
{
    // Unlike orientation, the item is not checked here; NormalView checks FNoFilter itself before
    // calling this.
    FFrames.SetFilterMode(FilterOf(static_cast<FilterKind>(Tag(&MenuItem(Sender)))).id);
}

void ImageModes::NormalView()
{
    // Resets both choices: orientation to normal (checked and made the default item), then filter
    // to none.
    OrientationItemClick(&FNormal);
    FNoFilter.setChecked(true);
    FilterItemClick(&FNoFilter);
}

void ImageModes::MirrorView()
{
    OrientationItemClick(&FMirror);
}

} // namespace lensorva
