/*
 * Parses JSON under fixed limits and turns single values into checked C++ values. Parse walks the
 * text twice: LimitCheck counts without building anything, and the tree is built only if that pass
 * succeeds. The readers then work on the tree one value at a time, returning a message instead of
 * throwing when the kind or range is wrong.
 */
#include "engine/core/JsonRead.h"

#include <vector>

namespace engine::jsonread {

namespace {

// A first pass over the text that builds nothing: it stops at the first array or object nested past the
// limit, past the count of values, and at an object with too many keys (an ordered object finds duplicate
// keys by a linear search, so a huge one would take quadratic time). The tree is built by a second, plain
// parse. (The library's parser callback is no help here: it rescans the enclosing list after every object,
// quadratic in a long list.)
struct LimitCheck : nlohmann::json_sax<Json> {
    int depth = 0;
    int values = 0;
    std::vector<int> keys; // per open object
    std::string error;

    bool Value() {
        // Lists and objects count as values as well, since Open comes through here; keys do not.
        // The count covers the whole document and never goes down.
        if (++values <= MAX_VALUES) return true;
        error = "invalid JSON: more than " + std::to_string(MAX_VALUES) + " values";
        return false;
    }
    bool Open() {
        if (!Value()) return false;
        if (++depth > MAX_DEPTH) {
            error = "invalid JSON: nested deeper than " + std::to_string(MAX_DEPTH) + " levels";
            return false;
        }
        return true;
    }
    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override {
        // A counter of its own for each open object, so the keys of a nested object do not count
        // against the one around it.
        keys.push_back(0);
        return Open();
    }
    bool key(string_t&) override {
        if (++keys.back() <= MAX_KEYS) return true;
        error = "invalid JSON: an object with more than " + std::to_string(MAX_KEYS) + " keys";
        return false;
    }
    bool end_object() override {
        keys.pop_back();
        --depth;
        return true;
    }
    bool start_array(std::size_t) override { return Open(); }
    bool end_array() override {
        --depth;
        return true;
    }
    // Returning false ends the parse, and the message stays in error for Parse to hand on.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        error = std::string("invalid JSON: ") + e.what();
        return false;
    }
};

} // namespace

bool Parse(std::string_view text, Json& out, std::string* error, bool comments) {
    out = Json();
    LimitCheck check;
    bool ok = false;
    try {
        // The true after the format makes the parse strict: text left over after the first value
        // is an error.
        ok = Json::sax_parse(text.begin(), text.end(), &check, nlohmann::detail::input_format_t::json, true,
                             comments);
        // Exceptions are on for this pass, so a failure lands in the catch below rather than
        // giving a discarded value.
        if (ok) out = Json::parse(text.begin(), text.end(), nullptr, true, comments);
    } catch (const std::exception& e) {
        check.error = std::string("invalid JSON: ") + e.what();
        ok = false;
    }
    if (!ok) {
        // Callers get a null value on failure, not a partly built tree.
        out = Json();
        if (error) *error = check.error.empty() ? "invalid JSON" : check.error;
    }
    return ok;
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
    // Integers, unsigned integers and floating-point numbers all end up here.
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
    // A number written with a fraction or exponent is stored as floating point, so 2.0 is refused
    // where 2 is taken.
    if (!j.is_number_integer())
        return std::string(named ? "expected one of " + NameList(*names) : "expected a whole number") +
               ", got " + TypeName(j);
    // A working copy, so that v keeps its old value on every failing path.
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
        // Flags may be combined. With registered values 1, 2 and 4, bits is 7: 5 passes because it
        // has no bit outside 7, while 8 is refused. Zero passes even without a name; a negative
        // number passes only if it is itself registered.
        if (names->flags && !known) known = x >= 0 && (x & ~bits) == 0;
        if (!known)
            return "the value " + j.dump() + (names->flags ? " holds bits of none of " : " is none of ") +
                   NameList(*names);
    } else if (bytes == 1) {
        // Reading at the enumeration's own width refuses a number that does not fit: 300 for one
        // byte is an error, not cut down to 44.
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
        // Four bytes, and any size not handled above, are read as 32 bits.
        std::int32_t n = 0;
        if (std::string m = ReadInteger(j, n); !m.empty()) return m;
        x = n;
    }
    v = x;
    return "";
}

// The first name with exactly this value wins. A combination of flags such as 1 and 2 has no name
// unless 3 is registered, so it is written as the number 3, which ReadEnum takes back for a flags
// type.
Json WriteEnum(std::int64_t v, const EnumNames* names) {
    if (names)
        for (auto& [name, value] : names->items)
            if (value == v) return name;
    return v;
}

} // namespace engine::jsonread
