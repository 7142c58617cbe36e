// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera/format_item.h"

namespace lensorva {

namespace {

// Strips leading and trailing characters up to the blank (blanks and control characters).
QString TrimBlanksAndControls(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

// Characters from the 0-based `start`, at most `count`; none when count <= 0.
QString CopyText(const QString& text, qsizetype start, qsizetype count)
{
    if (count <= 0 || start < 0 || start >= text.size())
        return {};
    return text.mid(start, count);
}

} // namespace

QString FormatItemText(const CameraFormat& format)
{
    return QStringLiteral("Res: %1 | Format: %2 ")
        .arg(QStringLiteral("%1x%2").arg(format.width).arg(format.height), QString::fromStdString(format.code));
}

std::optional<int> ParseDecimalInt(const QString& text)
{
    const QString trimmed = TrimBlanksAndControls(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (trimmed[0] == u'+' || trimmed[0] == u'-') {
        negative = trimmed[0] == u'-';
        i = 1;
    }
    if (i == trimmed.size())
        return std::nullopt;
    long long value = 0;
    for (; i < trimmed.size(); ++i) {
        const char16_t c = trimmed[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        if (value > 2147483648LL)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > 2147483647LL)
        return std::nullopt;
    return static_cast<int>(value);
}

ParsedFormat ParseFormatItem(const QString& text)
{
    ParsedFormat parsed;
    // Positions are 0-based here; "absent" is -1.
    const qsizetype p = text.indexOf(QStringLiteral("Res: "));
    const qsizetype q = text.indexOf(u'x');
    if (p >= 0 && p < q) {
        parsed.Width = ParseDecimalInt(CopyText(text, p + 5, q - p - 5)).value_or(640);
        const qsizetype r = text.indexOf(QStringLiteral(" |"));
        const qsizetype count = r >= 0 ? r - q - 1 : 0;
        parsed.Height = ParseDecimalInt(CopyText(text, q + 1, count)).value_or(480);
    }
    const qsizetype f = text.indexOf(QStringLiteral("Format: "));
    if (f >= 0)
        parsed.Format = text.mid(f + 8, 4);
    return parsed;
}

QString ItemFormatCode(const QString& text)
{
    const qsizetype f = text.indexOf(QStringLiteral("Format: "));
    if (f < 0)
        return {};
    QString code = text.mid(f + 8);
    // A code may end in blanks of its own ("Y16 "): only the one the item adds goes.
    if (code.endsWith(u' '))
        code.chop(1);
    return code;
}

} // namespace lensorva
