// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace lensorva {

// A 32-bit integer from text: leading blanks, one optional sign, then decimal digits,
// or hexadecimal digits after "$", "x" or "0x" (up to 32 bits, read as two's
// complement); nothing may follow. nullopt for anything else, and for a decimal value
// outside the 32-bit range.
std::optional<int32_t> TryStrToInt(const QString& text);

// As TryStrToInt; throws TCommandError "'<text>' is not a valid integer value".
int32_t StrToInt(const QString& text);

// A finite number from decimal text with a point as separator: blanks around it, an
// optional sign, digits with an optional fraction, an optional exponent. "inf", "nan",
// hexadecimal and values too large for a double are not numbers.
std::optional<double> TryStrToFloat(const QString& text);

// As TryStrToFloat; throws TCommandError "'<text>' is not a valid floating point value".
double StrToFloat(const QString& text);

} // namespace lensorva
