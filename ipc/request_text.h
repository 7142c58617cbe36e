// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstddef>

namespace lensorva {

// The text of a request: the bytes before the first zero byte, decoded as UTF-8 with
// U+FFFD for malformed sequences (a leading byte order mark stays, as U+FEFF).
QString DecodeRequestText(const char* data, std::size_t size);

} // namespace lensorva
