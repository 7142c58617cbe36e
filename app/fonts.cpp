// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fonts.h"

#include <QStringList>

namespace lensorva {

namespace {

// Pixel heights chosen so that the designed widths hold their texts (a format item
// in the 292-pixel format list, a short control name on a 240-pixel row).
constexpr int kApplicationPixelSize = 16;
constexpr int kListingPixelSize = 15;

QFont FontOf(const QStringList& families, int pixels, QFont::StyleHint hint)
{
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(hint);
    font.setPixelSize(pixels);
    return font;
}

} // namespace

QFont ApplicationFont()
{
    return FontOf({QStringLiteral("Noto Sans CJK TC"), QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans"),
                   QStringLiteral("DejaVu Sans")},
                  kApplicationPixelSize, QFont::SansSerif);
}

QFont ListingFont()
{
    return FontOf({QStringLiteral("Noto Sans Mono CJK TC"), QStringLiteral("Noto Sans Mono CJK SC"),
                   QStringLiteral("DejaVu Sans Mono")},
                  kListingPixelSize, QFont::Monospace);
}

} // namespace lensorva
