// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/json_text.h"
#include "platform/json_value.h"

#include <QString>

#include <array>
#include <vector>

namespace lensorva {

// One member of a flattened object: the key at index 0, the value text at index 1.
using TJsonKeyValue = std::array<QString, 2>;
// The members of an object in request order, duplicates included; each value as its
// FlattenedValueText (platform/json_text).
using TJsonArrayResult = std::vector<TJsonKeyValue>;

// The text of a value read by name: like FlattenedValueText, but null reads as empty.
QString JSONValueToString(const TJsonValue& value);

// Empties Result, then lists the members of the JSON object in `Data`. Text that is not
// a JSON object leaves Result empty.
void FlattenJSONObject(const QString& Data, TJsonArrayResult& Result);
// The same for an object already read: its members in order, duplicates included, each
// with its FlattenedValueText. A value that is not an object leaves Result empty.
void FlattenJSONObject(const TJsonValue& Object, TJsonArrayResult& Result);

// Reads the first member called Path of an object as text (JSONValueToString). False,
// with Text empty, when there is no such member or it is an object or an array.
bool TryGetJSONString(const TJsonValue& Value, const QString& Path, QString& Text);

} // namespace lensorva
