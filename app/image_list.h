// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

namespace lensorva {

// The 24 x 24 glyphs of the menus and the pin: 0 normal, 1 mirror, 2 upside
// down, 3 rotated 180, 4 pinned, 5 unpinned.
QIcon ImageList1Icon(int index);

} // namespace lensorva
