// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lensorva {

struct TJsonMember;

// A JSON value as a request wrote it: member order, duplicate names and the text of
// every number are kept (clients rely on all three).
struct TJsonValue {
    enum class Kind { Null, False, True, Number, String, Array, Object };

    Kind kind = Kind::Null;
    std::string text;                 // Number: as written; String: unescaped, UTF-8
    std::vector<TJsonValue> items;    // Array
    std::vector<TJsonMember> members; // Object, in order

    bool IsObject() const { return kind == Kind::Object; }
    // The first member called `name`; nullptr when there is none.
    const TJsonValue* Find(std::string_view name) const;
};

struct TJsonMember {
    std::string name;
    TJsonValue value;
};

inline const TJsonValue* TJsonValue::Find(std::string_view name) const
{
    for (const TJsonMember& member : members)
        if (member.name == name)
            return &member.value;
    return nullptr;
}

} // namespace lensorva
