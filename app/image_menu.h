// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "camera/preset_controller.h"

#include <array>

class QAction;
class QMenu;
class QObject;

namespace lensorva {

class FrameLoop;

// The Image menu's orientation items (radio group 2, each with its picture) and filter
// items (radio group 3), made from processing's tables: named, captioned and tagged with
// their mode as the tables say. The first of each is checked, and Normal1 is the menu's
// default item.
std::array<QAction*, 4> AddOrientationItems(QMenu& menu);
std::array<QAction*, 6> AddFilterItems(QMenu& menu);

// The orientation and filter the Image menu chooses, handed to the frame loop.
class ImageModes final : public IPresetView {
public:
    // `normal`, `mirror` and `noFilter` are the items the preset checks.
    ImageModes(QMenu& imageMenu, QAction& normal, QAction& mirror, QAction& noFilter, FrameLoop& frames);

    // The orientation item `Sender` was chosen: it is checked, becomes the menu's
    // default item, and its tag is the orientation. Throws std::bad_cast for a sender
    // that is not a menu item.
    void OrientationItemClick(QObject* Sender);
    // The filter item `Sender` was chosen; its tag is the filter. Throws std::bad_cast
    // for a sender that is not a menu item.
    void FilterItemClick(QObject* Sender);

    // IPresetView
    void NormalView() override;
    void MirrorView() override;

private:
    QMenu& FImageMenu;
    QAction& FNormal;
    QAction& FMirror;
    QAction& FNoFilter;
    FrameLoop& FFrames;
};

} // namespace lensorva
