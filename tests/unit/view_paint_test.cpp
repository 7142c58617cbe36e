#include "view/view_paint.h"

#include <QPainter>
#include <gtest/gtest.h>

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
        {{192, 108}, {0, 0, 1280, 720}, {0, 0, 1920, 1080}},           // larger than the view: clipped
        {{192, 108}, {190, 100, 10, 10}, {1900, 1000, 20, 80}},
        {{19200, 10800}, {-50, -50, 60, 60}, {0, 0, 1, 1}},
        {{1920, 1080}, {2000, 0, 10, 10}, {}},                          // outside the view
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
            EXPECT_EQ(alone, full.copy(part)) << control.width() << "x" << control.height() << " part at "
                                              << part.x() << "," << part.y();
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

} // namespace
} // namespace lensorva
