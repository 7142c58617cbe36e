// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRgb>
#include <QSize>
#include <QString>

namespace lensorva {

class TViewImage;

// a * b / c with a 64-bit product, rounded to the nearest integer with halves away
// from zero; -1 when c is 0 or the result does not fit an int (the Windows MulDiv).
int MulDiv(int a, int b, int c);

// Maps a point of a view of `control` size showing a picture of `picture` size to
// the picture's pixel. The outputs are written whenever both sizes are non-empty,
// also for a point outside the picture; true when the pixel lies inside it.
bool PointToPixel(QSize control, QSize picture, int X, int Y, int& PixelX, int& PixelY);

// The same for a view control and its picture; false without a control or a picture.
bool ImagePointToPixel(const TViewImage* Image, int X, int Y, int& PixelX, int& PixelY);

// The read-out of a frame pixel and its colour: "[812,403] R 201 G 188 B 170".
QString PixelReadoutText(QPoint pixel, QRgb colour);

// The pixel of a picture of `picture` size, decoded from a frame of `frame` size
// (the same or smaller), that holds the frame's `pixel`.
QPoint PicturePixelOf(QPoint pixel, QSize frame, QSize picture);

} // namespace lensorva
