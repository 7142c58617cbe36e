// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/view_paint.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace lensorva {
namespace {

// A picture whose every pixel differs from its neighbours.
QImage Pattern(QSize size, QImage::Format format)
{
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x + y) % 256));
    return picture.convertToFormat(format);
}

// What a view of `control` size shows in `exposed`, painted alone onto a canvas of its size.
QImage PaintAlone(const QImage& picture, QSize control, const QRect& exposed)
{
    QImage canvas(exposed.size(), QImage::Format_RGB32);
    canvas.fill(Qt::magenta);
    QPainter painter(&canvas);
    painter.translate(-exposed.topLeft());
    PaintExposed(painter, picture, control, exposed);
    return canvas;
}

TEST(ViewPaint, SourceRectCoversTheExposedPartInWholePixels)
{
    const QSize picture(1920, 1080);
    struct Case {
        QSize control;
        QRect exposed;
        QRect source;
    };
    const Case cases[] = {
        {{1920, 1080}, {100, 50, 640, 480}, {100, 50, 640, 480}},
        {{19200, 10800}, {9005, 4000, 1280, 720}, {900, 400, 129, 72}}, // partial pixels at both ends
        {{192, 108}, {0, 0, 1280, 720}, {0, 0, 1920, 1080}},            // larger than the view: clipped
        {{192, 108}, {190, 100, 10, 10}, {1900, 1000, 20, 80}},
        {{19200, 10800}, {-50, -50, 60, 60}, {0, 0, 1, 1}},
        {{1920, 1080}, {2000, 0, 10, 10}, {}}, // outside the view
    };
    for (const Case& c : cases)
        EXPECT_EQ(SourceRectFor(c.exposed, c.control, picture), c.source)
            << c.control.width() << " " << c.exposed.x() << "," << c.exposed.y();
    EXPECT_EQ(SourceRectFor({0, 0, 10, 10}, {10, 10}, QSize()), QRect()) << "no picture";
}

TEST(ViewPaint, MagnifiedPixelsAreSharpSquaresInAnyFormat)
{
    for (const QImage::Format format : {QImage::Format_BGR888, QImage::Format_RGB32}) {
        const QImage picture = Pattern({64, 48}, format);
        const QRect exposed(123, 77, 200, 150); // starts inside a magnified pixel
        const QImage shown = PaintAlone(picture, {640, 480}, exposed);
        for (int y = 0; y < exposed.height(); ++y)
            for (int x = 0; x < exposed.width(); ++x) {
                const QPoint at = exposed.topLeft() + QPoint(x, y);
                ASSERT_EQ(shown.pixel(x, y), picture.pixel(at.x() / 10, at.y() / 10))
                    << "format " << format << " at " << at.x() << "," << at.y();
            }
    }
}

TEST(ViewPaint, AnExposedPartLooksAsInTheWholeView)
{
    const QImage picture = Pattern({97, 61}, QImage::Format_BGR888);
    // Zoom factors that do not divide evenly: the seams of the parts must not show.
    for (const QSize control : {QSize(97, 61), QSize(310, 195), QSize(29, 18), QSize(1067, 671)}) {
        const QRect whole(QPoint(0, 0), control);
        const QImage full = PaintAlone(picture, control, whole);
        for (const QRect& part : {QRect(1, 1, 5, 7), QRect(control.width() / 3, control.height() / 2, 13, 9),
                                  QRect(control.width() - 4, control.height() - 3, 4, 3)}) {
            const QImage alone = PaintAlone(picture, control, part);
            EXPECT_EQ(alone, full.copy(part))
                << control.width() << "x" << control.height() << " part at " << part.x() << "," << part.y();
        }
    }
}

TEST(ViewPaint, ShrunkViewSamplesThePicture)
{
    const QImage picture = Pattern({1920, 1080}, QImage::Format_BGR888);
    const QImage shown = PaintAlone(picture, {192, 108}, {0, 0, 192, 108});
    // Each shown pixel is one of the picture's pixels from the 10 x 10 block it stands for.
    for (const QPoint at : {QPoint(0, 0), QPoint(191, 107), QPoint(95, 50)}) {
        const QRgb colour = shown.pixel(at);
        bool found = false;
        for (int y = at.y() * 10; y < at.y() * 10 + 10 && !found; ++y)
            for (int x = at.x() * 10; x < at.x() * 10 + 10 && !found; ++x)
                found = picture.pixel(x, y) == colour;
        EXPECT_TRUE(found) << at.x() << "," << at.y();
    }
}

// One paint of a viewport of `viewport` size scrolled to `scroll` in a view of
// `control` size, as the view's paint event does it: translated, clipped to what
// is exposed. With a magnifier when one is given; true when it did the work itself.
bool PaintViewport(const QImage& picture, QSize control, QSize viewport, QPoint scroll, const QRect& exposed,
                   QImage& canvas, TViewMagnifier* magnifier)
{
    canvas = QImage(viewport, QImage::Format_RGB32);
    canvas.fill(Qt::magenta);
    QPainter painter(&canvas);
    painter.translate(-scroll);
    painter.setClipRect(exposed);
    if (!magnifier) {
        PaintExposed(painter, picture, control, exposed);
        return false;
    }
    return magnifier->Paint(painter, picture, control, exposed);
}

TEST(ViewPaint, MagnifierPaintsWhatThePainterPaints)
{
    struct Case {
        QSize picture;
        double zoom;
        QSize viewport;
        QPoint scroll; // the viewport's place in the view
        QRect exposed; // relative to the viewport; empty: all of it
    };
    std::vector<Case> cases = {
        {{64, 48}, 10.0, {200, 150}, {123, 77}, {}},                // starts inside a magnified pixel
        {{64, 48}, 2.0, {128, 96}, {0, 0}, {}},                     // the whole view
        {{97, 61}, 3.7, {120, 90}, {239, 135}, {}},                 // against the right and bottom edges
        {{97, 61}, 3.7, {120, 90}, {239, 135}, {40, 30, 200, 200}}, // exposed beyond the view
        {{97, 61}, 17.3, {300, 200}, {1000, 500}, {13, 7, 101, 59}},
        {{97, 61}, 1.02, {98, 62}, {0, 0}, {}},              // one doubled row and column
        {{1920, 1080}, 10.0, {1280, 720}, {9320, 5040}, {}}, // as in a 1080p camera's view
        {{1920, 1080}, 2.5, {640, 480}, {4160, 2220}, {3, 5, 600, 470}},
        {{5, 3}, 40.0, {160, 90}, {30, 20}, {}}, // a tiny picture, huge pixels
        {{7, 2}, 1.5, {11, 3}, {0, 0}, {}},
    };
    // Zooms that do not land on whole pixels: every power of 1.1 a user can step to.
    for (int k = 1; k <= 24; ++k)
        cases.push_back({{97, 61}, std::pow(1.1, k), {80, 50}, {k * 3, k}, {k % 5, k % 3, 70, 41}});
    for (const Case& c : cases) {
        const QImage picture = Pattern(c.picture, QImage::Format_RGB32);
        const QSize control(static_cast<int>(c.picture.width() * c.zoom),
                            static_cast<int>(c.picture.height() * c.zoom));
        const QRect exposed = (c.exposed.isEmpty() ? QRect(QPoint(0, 0), c.viewport) : c.exposed).translated(c.scroll);
        QImage expected, shown;
        PaintViewport(picture, control, c.viewport, c.scroll, exposed, expected, nullptr);
        TViewMagnifier magnifier;
        // Twice: the second paint reuses what the first one left behind.
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_TRUE(PaintViewport(picture, control, c.viewport, c.scroll, exposed, shown, &magnifier))
                << "zoom " << c.zoom << " not magnified by the view itself";
            ASSERT_EQ(shown, expected) << "zoom " << c.zoom << " picture " << c.picture.width() << "x"
                                       << c.picture.height() << " scroll " << c.scroll.x() << "," << c.scroll.y()
                                       << " pass " << pass;
        }
    }
}

TEST(ViewPaint, MagnifierLeavesOtherPaintsToThePainter)
{
    struct Case {
        const char* what;
        QImage::Format format;
        QSize control;
        QPointF translation;
    };
    const Case cases[] = {
        {"24-bit picture", QImage::Format_BGR888, {640, 480}, {-100, -50}},
        {"shrunk view", QImage::Format_RGB32, {32, 24}, {0, 0}},
        {"the picture's own size", QImage::Format_RGB32, {64, 48}, {0, 0}},
        {"half-pixel scroll", QImage::Format_RGB32, {640, 480}, {-100.5, -50}},
    };
    for (const Case& c : cases) {
        const QImage picture = Pattern({64, 48}, c.format);
        const QRect exposed(QPoint(0, 0), QSize(200, 150));
        QImage expected(exposed.size(), QImage::Format_RGB32), shown(exposed.size(), QImage::Format_RGB32);
        expected.fill(Qt::magenta);
        shown.fill(Qt::magenta);
        {
            QPainter painter(&expected);
            painter.translate(c.translation);
            PaintExposed(painter, picture, c.control, exposed.translated(-c.translation.toPoint()));
        }
        QPainter painter(&shown);
        painter.translate(c.translation);
        TViewMagnifier magnifier;
        EXPECT_FALSE(magnifier.Paint(painter, picture, c.control, exposed.translated(-c.translation.toPoint())))
            << c.what;
        painter.end();
        EXPECT_EQ(shown, expected) << c.what;
    }
}

} // namespace
} // namespace lensorva
