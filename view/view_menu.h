// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QAction;
class QMenu;
class QMenuBar;
class QStatusBar;

namespace lensorva {

class FullScreenView;
class ViewController;

// The View menu ("Fit to Window", "Full Screen"), placed in `bar` before `before`.
QMenu& AddViewMenu(QMenuBar& bar, QAction* before, ViewController& view, FullScreenView& fullScreen);

// The zoom's read-out at the end of `bar`; a click on it fits the picture or stops fitting.
void AddZoomReadout(QStatusBar& bar, ViewController& view);

} // namespace lensorva
