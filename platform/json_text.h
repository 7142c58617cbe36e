// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/json_value.h"

#include <QString>

#include <string>

namespace lensorva {

// UTF-8 text of a JSON value as a QString; a leading U+FEFF stays part of it.
QString TextFromUtf8(const std::string& utf8);

// The text a scalar value gives: strings unescaped, numbers as written, "true"/"false",
// "null"; objects and arrays give an empty text.
QString FlattenedValueText(const TJsonValue& value);

} // namespace lensorva
