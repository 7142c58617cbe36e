// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/ipc_fuzz_check.h"

#include "ipc/json_flatten.h"
#include "ipc/request_text.h"
#include "platform/json_reader.h"
#include "platform/json_writer.h"

#include <QUtf8StringView>
#include <nlohmann/json.hpp>

#include <cstring>

namespace lensorva::fuzz {

namespace {

using nlohmann::json;

// Deepest nesting of brackets outside strings (the text is valid JSON when this is used).
std::size_t NestingDepth(const std::string& text)
{
    // Counts opening brackets outside strings. escaped remembers a backslash, so an escaped quote
    // does not end the string. Example: for {"a":[1,{"b":"]"}]} the depth rises to 3, and the "]"
    // inside the string is ignored.
    std::size_t depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// Every number kept as written must itself be a JSON number.
bool NumbersAreJson(const TJsonValue& value)
{
    // Number nodes keep their text as written. Each such text must parse on its own as a JSON
    // number with nlohmann, and arrays and objects are checked recursively through their items and
    // members.
    if (value.kind == TJsonValue::Kind::Number) {
        const json number = json::parse(value.text, nullptr, false);
        return !number.is_discarded() && number.is_number();
    }
    for (const TJsonValue& item : value.items)
        if (!NumbersAreJson(item))
            return false;
    for (const TJsonMember& member : value.members)
        if (!NumbersAreJson(member.value))
            return false;
    return true;
}

} // namespace

std::string CheckIpcInput(const uint8_t* data, std::size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    // The raw bytes are decoded first, and every check below works on the UTF-8 form of the
    // decoded text.
    const QString text = DecodeRequestText(bytes, size);
    const QByteArray utf8 = text.toUtf8();
    const std::string request(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    if (!QUtf8StringView(utf8).isValidUtf8())
        return "decoded text is not valid UTF-8";
    if (request.find('\0') != std::string::npos)
        return "decoded text holds a zero byte";

    // Compares the program's reader with nlohmann's. Accepting text that nlohmann refuses always
    // fails the check. Refusing text that nlohmann accepts is allowed only when the text opens
    // with the bytes named bom, or nests deeper than kMaxJsonDepth.
    const std::optional<TJsonValue> parsed = ParseJson(request);
    const bool reference = json::accept(request);
    const bool bom = request.rfind("\xEF\xBB\xBF", 0) == 0;
    if (parsed && !reference)
        return "accepted text that is not JSON";
    if (!parsed && reference && !bom && NestingDepth(request) <= kMaxJsonDepth)
        return "refused valid JSON";

    if (parsed) {
        if (!NumbersAreJson(*parsed))
            return "a number's text is not a JSON number";
        // Round trip: the written text must read back, writing it again must give the same text,
        // and nlohmann must find it equal to the original request.
        const std::string written = WriteJson(*parsed);
        const std::optional<TJsonValue> again = ParseJson(written);
        if (!again)
            return "written text does not read back";
        if (WriteJson(*again) != written)
            return "writing is not stable";
        if (json::parse(request) != json::parse(written))
            return "written text means something else";
        // For an object, flattening the written text must give one entry per member, in member
        // order, keyed by the member's name. Flattening the parsed tree must then give the same
        // list.
        if (parsed->IsObject()) {
            TJsonArrayResult list;
            FlattenJSONObject(QString::fromStdString(written), list);
            if (list.size() != parsed->members.size())
                return "flattening lost members";
            for (std::size_t i = 0; i < list.size(); ++i)
                if (list[i][0].toStdString() != parsed->members[i].name)
                    return "flattening changed a key";
            // The handler flattens the request it was handed, never its text again.
            TJsonArrayResult fromTree;
            FlattenJSONObject(*parsed, fromTree);
            if (fromTree != list)
                return "flattening the request differs from flattening its text";
        }
    }

    // Whatever the client sent, the response is strict JSON that carries it back intact.
    uint32_t tick = 0;
    // The tick is taken from the first bytes of the raw input, at most four, in the machine's byte
    // order. Example: input "ab" fills two bytes and leaves the rest zero. memcpy avoids reading
    // an unaligned integer.
    if (size > 0) // empty input may come as a null pointer
        std::memcpy(&tick, data, std::min(size, sizeof tick));
    TJsonResponse response;
    // The response carries the decoded text back, and nlohmann must parse it and find the status
    // and the tick count unchanged.
    response.AddPair(QStringLiteral("Status"), QStringLiteral("Exception: ") + text);
    response.AddNumber(QStringLiteral("TickCount"), tick);
    const json answer = json::parse(response.ToJsonText(), nullptr, false);
    if (answer.is_discarded())
        return "response is not JSON";
    if (answer["Status"].get<std::string>() != "Exception: " + request)
        return "response changed the status text";
    if (answer["TickCount"].get<uint64_t>() != tick)
        return "response changed the tick count";
    // An empty string tells the fuzz entry that every check held.
    return {};
}

} // namespace lensorva::fuzz
