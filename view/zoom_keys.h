// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace lensorva {

class ViewController;

// The usual zoom keys on `target` (a window): Ctrl++ (and Ctrl+=, the same key
// without Shift) zooms in, Ctrl+- out, Ctrl+0 back to 1:1, around the view's centre.
void AddZoomKeys(QWidget& target, ViewController& view);

} // namespace lensorva
