// SPDX-License-Identifier: GPL-3.0-or-later
#include "ipc/value_conversion.h"

#include "ipc/command_error.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace lensorva {

namespace {

// Gives the value of one hexadecimal digit in either case, and -1 for any other character,
// including every non-ASCII one.
int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Only the ASCII digits 0 to 9 count, so digits from other scripts make a number invalid.
bool IsDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

} // namespace

std::optional<int32_t> TryStrToInt(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Only spaces are skipped, and only before the sign: a tab or a trailing space fails later in
    // the digit loop.
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    // The sign comes before any hex prefix, so "-$10" gives -16 but "$-10" fails.
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';

    bool hex = false;
    if (i < n && (text[i] == u'$' || text[i] == u'x')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && text[i + 1] == u'x') {
        hex = true;
        i += 2;
    }
    // Text with no digits after blanks, sign or prefix is rejected, for example "", "-" or "$".
    if (i == n)
        return std::nullopt;

    uint64_t magnitude = 0;
    for (; i < n; ++i) {
        const int digit = hex ? HexDigit(text[i]) : (IsDigit(text[i]) ? text[i].unicode() - '0' : -1);
        if (digit < 0)
            return std::nullopt;
        magnitude = magnitude * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
        // Testing after each digit keeps the magnitude below 2^32 times 16, so the uint64_t never
        // overflows. Leading zeros cost nothing, so "00000000001" is accepted.
        if (magnitude > 0xFFFFFFFFull)
            return std::nullopt;
    }
    if (hex) {
        // Hexadecimal is a bit pattern: $FFFFFFFF is -1.
        const uint32_t bits = static_cast<uint32_t>(magnitude);
        // Negation wraps in unsigned arithmetic: "-$1" gives bits 0xFFFFFFFF, that is -1, and
        // "-$FFFFFFFF" gives 1.
        return static_cast<int32_t>(negative ? 0u - bits : bits);
    }
    if (negative) {
        // 2147483648 is accepted only when negative. Going through int64_t gives INT32_MIN without
        // a signed overflow.
        if (magnitude > 0x80000000ull)
            return std::nullopt;
        return static_cast<int32_t>(-static_cast<int64_t>(magnitude));
    }
    // "2147483648" is rejected here, while "$80000000" gives INT32_MIN.
    if (magnitude > 0x7FFFFFFFull)
        return std::nullopt;
    return static_cast<int32_t>(magnitude);
}

int32_t StrToInt(const QString& text)
{
    if (const auto value = TryStrToInt(text))
        return *value;
    throw TCommandError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

std::optional<double> TryStrToFloat(const QString& text)
{
    const QString trimmed = [&] {
        qsizetype first = 0;
        qsizetype last = text.size();
        while (first < last && text[first] == u' ')
            ++first;
        while (last > first && text[last - 1] == u' ')
            --last;
        return text.mid(first, last - first);
    }();

    // Check the shape first: strtod would also take "inf", "nan" and hexadecimal.
    qsizetype i = 0;
    const qsizetype n = trimmed.size();
    if (i < n && (trimmed[i] == u'+' || trimmed[i] == u'-'))
        ++i;
    // Integer and fraction digits are counted together, so ".5" and "5." pass but "." alone does
    // not.
    qsizetype digits = 0;
    while (i < n && IsDigit(trimmed[i]))
        ++i, ++digits;
    if (i < n && trimmed[i] == u'.') {
        ++i;
        while (i < n && IsDigit(trimmed[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    if (i < n && (trimmed[i] == u'e' || trimmed[i] == u'E')) {
        ++i;
        if (i < n && (trimmed[i] == u'+' || trimmed[i] == u'-'))
            ++i;
        qsizetype exponentDigits = 0;
        while (i < n && IsDigit(trimmed[i]))
            ++i, ++exponentDigits;
        // An exponent marker needs at least one digit after it: "1e" and "1e+" fail.
        if (exponentDigits == 0)
            return std::nullopt;
    }
    // Anything left over, such as "1.5x", "inf" or "1,5", fails here before strtod_l sees it.
    if (i != n)
        return std::nullopt;

    // The point is the separator whatever the user's locale says.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    // The shape check lets only ASCII through, so the Latin-1 conversion loses nothing.
    const QByteArray latin = trimmed.toLatin1();
    const double value = strtod_l(latin.constData(), nullptr, cLocale);
    // An overflow such as "1e400" gives HUGE_VAL and is rejected. An underflow such as "1e-400"
    // passes as a tiny value or zero.
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

double StrToFloat(const QString& text)
{
    if (const auto value = TryStrToFloat(text))
        return *value;
    throw TCommandError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

} // namespace lensorva
