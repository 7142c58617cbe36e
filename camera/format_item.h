// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/camera_backend.h"

#include <QString>

namespace lensorva {

// "Res: <w>x<h> | Format: <code> " — the one carrier of a format in lists,
// settings and remote requests.
QString FormatItemText(const CameraFormat& format);

struct ParsedFormat {
    int Width = 640;
    int Height = 480;
    QString Format;

    bool operator==(const ParsedFormat&) const = default;
};

// Never fails: missing or unreadable parts fall back to 640, 480 and "".
ParsedFormat ParseFormatItem(const QString& text);

// The whole format code of an item, which ParseFormatItem cuts to four characters
// ("RGB24", not "RGB2"): the text after "Format: " without the item's closing blank;
// empty when the item names none.
QString ItemFormatCode(const QString& text);

// A signed decimal 32-bit integer after trimming blanks and control characters.
std::optional<int> ParseDecimalInt(const QString& text);

} // namespace lensorva
