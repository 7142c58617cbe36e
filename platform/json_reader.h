// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/json_value.h"

#include <optional>
#include <string_view>

namespace lensorva {

// Deepest nesting of objects and arrays a request may have.
constexpr std::size_t kMaxJsonDepth = 512;

// Reads `text` (UTF-8) as exactly one JSON value; white space may surround it.
// nullopt for anything else: empty text, text after the value, a byte order mark,
// nesting deeper than kMaxJsonDepth.
std::optional<TJsonValue> ParseJson(std::string_view text);

} // namespace lensorva
