#include "engine/core/JsonRead.h"

#include <vector>

namespace engine::jsonread {

namespace {
struct TooDeep {};
struct TooManyKeys {};
} // namespace

bool Parse(std::string_view text, Json& out, std::string* error, bool comments) {
    // The depth is checked as the parser opens each array or object, before anything deep is built. Keys
    // are counted per open object: an ordered object finds duplicates by a linear search, so a huge one
    // would take quadratic time.
    std::vector<int> keys;
    Json::parser_callback_t limit = [&keys](int depth, Json::parse_event_t event, Json&) {
        switch (event) {
        case Json::parse_event_t::object_start:
            keys.push_back(0);
            [[fallthrough]];
        case Json::parse_event_t::array_start:
            if (depth >= MAX_DEPTH) throw TooDeep{};
            break;
        case Json::parse_event_t::key:
            if (!keys.empty() && ++keys.back() > MAX_KEYS) throw TooManyKeys{};
            break;
        case Json::parse_event_t::object_end:
            if (!keys.empty()) keys.pop_back();
            break;
        default:
            break;
        }
        return true;
    };
    try {
        out = Json::parse(text.begin(), text.end(), limit, true, comments);
        return true;
    } catch (const TooDeep&) {
        if (error) *error = "invalid JSON: nested deeper than " + std::to_string(MAX_DEPTH) + " levels";
    } catch (const TooManyKeys&) {
        if (error) *error = "invalid JSON: an object with more than " + std::to_string(MAX_KEYS) + " keys";
    } catch (const std::exception& e) {
        if (error) *error = std::string("invalid JSON: ") + e.what();
    }
    out = Json();
    return false;
}

std::string TypeName(const Json& j) {
    switch (j.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return "a boolean";
    case Json::value_t::string:
        return "a string";
    case Json::value_t::array:
        return "a list";
    case Json::value_t::object:
        return "an object";
    default:
        return "a number";
    }
}

std::string ReadBool(const Json& j, bool& v) {
    if (!j.is_boolean()) return "expected true or false, got " + TypeName(j);
    v = j.get<bool>();
    return "";
}

std::string ReadString(const Json& j, std::string& v) {
    if (!j.is_string()) return "expected a string, got " + TypeName(j);
    v = j.get<std::string>();
    return "";
}

namespace {
std::string NameList(const EnumNames& names) {
    std::string s;
    for (auto& [name, value] : names.items) {
        if (!s.empty()) s += ", ";
        s += name;
    }
    return s;
}
} // namespace

std::string ReadEnum(const Json& j, std::int64_t& v, const EnumNames* names, size_t bytes) {
    const bool named = names && !names->items.empty();
    if (j.is_string()) {
        if (!named) return "expected a number for this enumeration, got a string";
        const std::string s = j.get<std::string>();
        for (auto& [name, value] : names->items)
            if (name == s) {
                v = value;
                return "";
            }
        return "unknown value '" + s + "' (one of " + NameList(*names) + ")";
    }
    if (!j.is_number_integer())
        return std::string(named ? "expected one of " + NameList(*names) : "expected a whole number") +
               ", got " + TypeName(j);
    std::int64_t x = 0;
    if (named) {
        // The registered values fit the type; a number is taken only when it is one of them.
        if (std::string m = ReadInteger(j, x); !m.empty()) return m;
        bool known = false;
        std::int64_t bits = 0;
        for (auto& item : names->items) {
            known = known || item.second == x;
            bits |= item.second;
        }
        if (names->flags && !known) known = x >= 0 && (x & ~bits) == 0;
        if (!known)
            return "the value " + j.dump() + (names->flags ? " holds bits of none of " : " is none of ") +
                   NameList(*names);
    } else if (bytes == 1) {
        std::int8_t n = 0;
        if (std::string m = ReadInteger(j, n); !m.empty()) return m;
        x = n;
    } else if (bytes == 2) {
        std::int16_t n = 0;
        if (std::string m = ReadInteger(j, n); !m.empty()) return m;
        x = n;
    } else if (bytes == 8) {
        if (std::string m = ReadInteger(j, x); !m.empty()) return m;
    } else {
        std::int32_t n = 0;
        if (std::string m = ReadInteger(j, n); !m.empty()) return m;
        x = n;
    }
    v = x;
    return "";
}

Json WriteEnum(std::int64_t v, const EnumNames* names) {
    if (names)
        for (auto& [name, value] : names->items)
            if (value == v) return name;
    return v;
}

} // namespace engine::jsonread
