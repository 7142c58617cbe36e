// SPDX-License-Identifier: GPL-3.0-or-later
#include "ipc/json_flatten.h"

#include "platform/json_reader.h"

namespace lensorva {

// Null maps to an empty text; every other kind goes through FlattenedValueText unchanged.
QString JSONValueToString(const TJsonValue& value)
{
    return value.kind == TJsonValue::Kind::Null ? QString() : FlattenedValueText(value);
}

void FlattenJSONObject(const QString& Data, TJsonArrayResult& Result)
{
    const QByteArray utf8 = Data.toUtf8();
    // The view points into the local utf8 array, which stays alive until ParseJson returns.
    const std::optional<TJsonValue> object = ParseJson(std::string_view(utf8.constData(), utf8.size()));
    // Text that does not parse clears Result, which matches how the overload below treats a value
    // that is not an object.
    if (!object) {
        Result.clear();
        return;
    }
    FlattenJSONObject(*object, Result);
}

void FlattenJSONObject(const TJsonValue& Object, TJsonArrayResult& Result)
{
    // Result is cleared first, so a reused vector never keeps members from an earlier call.
    Result.clear();
    if (!Object.IsObject())
        return;
    Result.reserve(Object.members.size());
    for (const TJsonMember& member : Object.members)
        Result.push_back({TextFromUtf8(member.name), FlattenedValueText(member.value)});
}

bool TryGetJSONString(const TJsonValue& Value, const QString& Path, QString& Text)
{
    Text.clear();
    const QByteArray name = Path.toUtf8();
    const TJsonValue* member = Value.Find(std::string_view(name.constData(), name.size()));
    // Any other kind qualifies, null included; null yields an empty Text and still returns true.
    if (!member || member->kind == TJsonValue::Kind::Object || member->kind == TJsonValue::Kind::Array)
        return false;
    Text = JSONValueToString(*member);
    return true;
}

} // namespace lensorva
