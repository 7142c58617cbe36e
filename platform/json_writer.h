// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/json_value.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lensorva {

// Appends `utf8` as a quoted JSON string. Only the quote, the backslash and the
// control characters are escaped (\b \t \n \f \r, the others as \u00XX); every
// other character, non-ASCII included, is copied as its UTF-8 bytes.
void AppendJsonString(std::string& out, std::string_view utf8);

// The compact text of a value: no white space, members in order, numbers as written.
std::string WriteJson(const TJsonValue& value);

// The response under construction: name/value pairs in the order they were added;
// a name may occur several times.
class TJsonResponse {
public:
    struct Pair {
        QString name;
        QString value; // a string, or the compact JSON text of any other value
        bool isJson = false;
    };

    void AddPair(const QString& name, const QString& value) { FPairs.push_back({name, value, false}); }
    void AddNumber(const QString& name, uint32_t value) { FPairs.push_back({name, QString::number(value), true}); }
    // A number, array, object, boolean or null member (the answers of the read-back commands).
    void AddValue(const QString& name, const TJsonValue& value)
    {
        FPairs.push_back({name, QString::fromStdString(WriteJson(value)), true});
    }

    // The values of every pair called `name`, in order.
    QStringList Values(const QString& name) const;

    // The compact UTF-8 text sent to the client.
    std::string ToJsonText() const;

private:
    std::vector<Pair> FPairs;
};

} // namespace lensorva
