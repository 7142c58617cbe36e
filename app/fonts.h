// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>

namespace lensorva {

// The one font of the whole program (window, menus, message boxes, dialogs). Its
// family draws Chinese itself, so a line holding Chinese is as tall as any other
// instead of borrowing a taller fallback font.
QFont ApplicationFont();

// The fixed-pitch font of the parameter list and the log, Chinese included.
QFont ListingFont();

} // namespace lensorva
