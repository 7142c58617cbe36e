// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/json_reader.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <iterator>

namespace lensorva {

namespace {

using nlohmann::json;

// Walks the input like a pointer and remembers the furthest place read, so the SAX
// handler can find the text of an integer (nlohmann hands over only its value).
struct TrackingIterator {
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    const char* position = nullptr;
    const char** furthest = nullptr;

    reference operator*() const { return *position; }
    TrackingIterator& operator++()
    {
        ++position;
        if (position > *furthest)
            *furthest = position;
        return *this;
    }
    TrackingIterator operator++(int)
    {
        TrackingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const TrackingIterator& other) const { return position == other.position; }
};

bool IsNumberCharacter(char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

class TreeBuilder : public nlohmann::json_sax<json> {
public:
    TreeBuilder(const char* begin, const char* const* furthest) : FBegin(begin), FFurthest(furthest) { }

    bool null() override { return Add(TJsonValue{}); }
    bool boolean(bool value) override
    {
        TJsonValue v;
        v.kind = value ? TJsonValue::Kind::True : TJsonValue::Kind::False;
        return Add(std::move(v));
    }
    bool number_integer(number_integer_t) override { return AddNumber(IntegerText()); }
    bool number_unsigned(number_unsigned_t) override { return AddNumber(IntegerText()); }
    bool number_float(number_float_t, const string_t& text) override { return AddNumber(text); }
    bool string(string_t& text) override
    {
        TJsonValue v;
        v.kind = TJsonValue::Kind::String;
        v.text = std::move(text);
        return Add(std::move(v));
    }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return Open(TJsonValue::Kind::Object); }
    bool key(string_t& name) override
    {
        FKey = std::move(name);
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(TJsonValue::Kind::Array); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    TJsonValue TakeRoot() { return std::move(FRoot); }

private:
    // The lexer has read the integer and at most one character after it.
    std::string IntegerText() const
    {
        const char* end = *FFurthest;
        if (end > FBegin && !IsNumberCharacter(end[-1]))
            --end;
        const char* start = end;
        while (start > FBegin && ((start[-1] >= '0' && start[-1] <= '9') || start[-1] == '-'))
            --start;
        return std::string(start, end);
    }

    bool AddNumber(std::string text)
    {
        TJsonValue v;
        v.kind = TJsonValue::Kind::Number;
        v.text = std::move(text);
        return Add(std::move(v));
    }

    bool Add(TJsonValue value)
    {
        Place(std::move(value));
        return true;
    }

    // Puts a finished or just opened value into the innermost open container.
    TJsonValue* Place(TJsonValue value)
    {
        if (FOpen.empty()) {
            FRoot = std::move(value);
            return &FRoot;
        }
        TJsonValue& parent = *FOpen.back();
        if (parent.kind == TJsonValue::Kind::Array) {
            parent.items.push_back(std::move(value));
            return &parent.items.back();
        }
        parent.members.push_back({std::move(FKey), std::move(value)});
        return &parent.members.back().value;
    }

    bool Open(TJsonValue::Kind kind)
    {
        if (FOpen.size() >= kMaxJsonDepth)
            return false;
        TJsonValue container;
        container.kind = kind;
        FOpen.push_back(Place(std::move(container)));
        return true;
    }

    bool Close()
    {
        FOpen.pop_back();
        return true;
    }

    const char* FBegin;
    const char* const* FFurthest;
    TJsonValue FRoot;
    std::vector<TJsonValue*> FOpen; // containers not yet closed, innermost last
    std::string FKey;
};

} // namespace

std::optional<TJsonValue> ParseJson(std::string_view text)
{
    // nlohmann skips a byte order mark; a request starting with one is no JSON text.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        return std::nullopt;
    const char* begin = text.data();
    const char* end = begin + text.size();
    const char* furthest = begin;
    TreeBuilder builder(begin, &furthest);
    const bool ok = json::sax_parse(TrackingIterator{begin, &furthest}, TrackingIterator{end, &furthest}, &builder,
                                    json::input_format_t::json, /*strict=*/true);
    // The handler may have seen a whole value before the parser found trailing text.
    if (!ok)
        return std::nullopt;
    return builder.TakeRoot();
}

} // namespace lensorva
