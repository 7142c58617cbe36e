// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/json_writer.h"

#include <QStringList>

namespace lensorva {

void AppendJsonString(std::string& out, std::string_view utf8)
{
    static constexpr char kHex[] = "0123456789abcdef";
    // This reserves room for the input and both quotes; escapes can still make the output grow
    // past it.
    out.reserve(out.size() + utf8.size() + 2);
    out += '"';
    for (const char c : utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            // The cast keeps UTF-8 bytes of 0x80 and above from counting as negative, and so as
            // control characters, where char is signed.
            if (static_cast<unsigned char>(c) < 0x20) {
                // A raw control character would make the text invalid for strict readers.
                out += "\\u00";
                out += kHex[(c >> 4) & 0xF];
                out += kHex[c & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

namespace {

// Write recurses once for each level of nesting, so its stack depth follows the depth of the
// value.
void Write(std::string& out, const TJsonValue& value)
{
    switch (value.kind) {
    case TJsonValue::Kind::Null:
        out += "null";
        break;
    case TJsonValue::Kind::False:
        out += "false";
        break;
    case TJsonValue::Kind::True:
        out += "true";
        break;
    case TJsonValue::Kind::Number:
        // The text is written unchecked, so it must already be valid JSON number text.
        out += value.text;
        break;
    case TJsonValue::Kind::String:
        AppendJsonString(out, value.text);
        break;
    case TJsonValue::Kind::Array: {
        out += '[';
        for (std::size_t i = 0; i < value.items.size(); ++i) {
            // A comma goes before every item but the first, which leaves no trailing comma; an
            // empty array gives [].
            if (i)
                out += ',';
            Write(out, value.items[i]);
        }
        out += ']';
        break;
    }
    case TJsonValue::Kind::Object: {
        out += '{';
        for (std::size_t i = 0; i < value.members.size(); ++i) {
            if (i)
                out += ',';
            // Names are escaped like strings, and duplicate names are written out in their order.
            AppendJsonString(out, value.members[i].name);
            out += ':';
            Write(out, value.members[i].value);
        }
        out += '}';
        break;
    }
    }
}

} // namespace

std::string WriteJson(const TJsonValue& value)
{
    std::string out;
    Write(out, value);
    return out;
}

QStringList TJsonResponse::Values(const QString& name) const
{
    QStringList values;
    // Values scans every pair, so repeated names return all of their values.
    for (const Pair& pair : FPairs)
        if (pair.name == name)
            values << pair.value;
    return values;
}

std::string TJsonResponse::ToJsonText() const
{
    std::string out = "{";
    for (std::size_t i = 0; i < FPairs.size(); ++i) {
        if (i)
            out += ',';
        // The name is converted to UTF-8 first because AppendJsonString works on bytes.
        const QByteArray name = FPairs[i].name.toUtf8();
        AppendJsonString(out, std::string_view(name.constData(), name.size()));
        out += ':';
        const QByteArray value = FPairs[i].value.toUtf8();
        // JSON pairs go in unquoted: AddNumber("count", 3) gives "count":3, but AddPair("count",
        // "3") gives "count":"3".
        if (FPairs[i].isJson)
            out.append(value.constData(), value.size());
        else
            AppendJsonString(out, std::string_view(value.constData(), value.size()));
    }
    out += '}';
    return out;
}

} // namespace lensorva
