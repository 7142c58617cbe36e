// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QSize>

namespace lensorva {

// Bounds of the view's zoom factor and the factor of one wheel notch.
inline constexpr double kMinZoomFactor = 0.1;
inline constexpr double kMaxZoomFactor = 10.0;
inline constexpr double kZoomStep = 1.1;
// One notch of a mouse wheel, in eighths of a degree (the unit of every wheel delta).
inline constexpr int kWheelNotch = 120;

// The zoom factor after `notches` wheel notches (positive: away from the user), each
// one step of 1.1 held within the bounds. A mouse button held while the wheel turns
// returns to 1:1 whatever the direction. No notch changes nothing.
double ZoomAfterNotches(double zoom, int notches, bool buttonHeld);

// True when `point` lies in a client area of `size`; the right and bottom edges count as inside.
bool InClientArea(QPoint point, QSize size);

// Where one axis of the scroll area goes after a zoom, so that the picture point
// that was under the mouse comes back under it: `fraction` is the mouse's position
// in the view as a fraction of its size before the zoom, `mouse` its position in
// the scroll area's client area. Rounded to the nearest integer, halves to even,
// and held within the range of an int.
int ScrollAfterZoom(int newExtent, double fraction, int mouse);

// The fraction `position` / `extent`; 0 for a view without extent.
double PositionFraction(int position, int extent);

// The zoom keys' next factor from `zoom` in `direction` (positive: in), on the ladder
// 1/10, 1/8, 1/6, 1/4, 1/3, 1/2, 2/3, 1, 1.5, 2, 3, 4, 6, 8, 10: halves and quarters are
// reached exactly (a picture zoomed out to them is decoded at that scale). A factor
// between two steps goes to the nearer one in that direction; the ends hold.
double ZoomKeyStep(double zoom, int direction);

// The factor that shows a `frame` whole in a view of `view` size, keeping its aspect
// (held within the zoom's bounds); 0 when either size is empty.
double FitZoom(QSize frame, QSize view);

// The zoom as a whole percentage, as the status bar shows it (2/3 is 67).
int ZoomPercent(double zoom);

// Turns wheel deltas into whole notches. A mouse wheel sends one notch per event; a
// touchpad sends many small deltas (and zero deltas when a gesture begins or ends),
// which add up here until they make a notch. Turning back drops what was gathered
// in the other direction, so a reversal answers at once.
class TWheelNotches {
public:
    // Adds an event's delta; returns the whole notches now complete (signed).
    int Add(int delta);
    void Reset() { FPending = 0; }

private:
    int FPending = 0;
};

} // namespace lensorva
