// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/json_value.h"

#include <QLocale>
#include <QString>

#include <cmath>
#include <string>
#include <utility>

namespace lensorva {

// Small builders for the JSON members of answers (lists of controls, cameras, measurements).

inline TJsonValue JsonNull()
{
    return {};
}

inline TJsonValue JsonBool(bool value)
{
    TJsonValue json;
    json.kind = value ? TJsonValue::Kind::True : TJsonValue::Kind::False;
    return json;
}

inline TJsonValue JsonInteger(long long value)
{
    TJsonValue json;
    json.kind = TJsonValue::Kind::Number;
    json.text = std::to_string(value);
    return json;
}

// A finite number in its shortest round-trip form; JSON has no NaN or infinity, so those are null.
inline TJsonValue JsonNumber(double value)
{
    if (!std::isfinite(value))
        return JsonNull();
    TJsonValue json;
    json.kind = TJsonValue::Kind::Number;
    json.text = QString::number(value, 'g', QLocale::FloatingPointShortest).toStdString();
    return json;
}

inline TJsonValue JsonString(const QString& value)
{
    TJsonValue json;
    json.kind = TJsonValue::Kind::String;
    json.text = value.toStdString();
    return json;
}

inline TJsonValue JsonArray()
{
    TJsonValue json;
    json.kind = TJsonValue::Kind::Array;
    return json;
}
inline TJsonValue JsonObject()
{
    TJsonValue json;
    json.kind = TJsonValue::Kind::Object;
    return json;
}

// Appends a member to an object and returns the member's value.
inline TJsonValue& AddMember(TJsonValue& object, const std::string& name, TJsonValue value)
{
    object.members.push_back({name, std::move(value)});
    return object.members.back().value;
}

inline TJsonValue& AddItem(TJsonValue& array, TJsonValue value)
{
    array.items.push_back(std::move(value));
    return array.items.back();
}

} // namespace lensorva
