#pragma once
// Reading JSON from outside the program (content, saves, downloads) without trusting its shape: one parse
// with a nesting limit, and one checked reader per value kind that the template loader and the plain-record
// reader share. Each reader returns "" when the value was taken, else what was expected (the target is then
// left as it was). This header pulls in nlohmann/json: include it from sources only.

#include "engine/core/Reflect.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine::jsonread {

using Json = nlohmann::ordered_json;

// Arrays and objects nested deeper than this are refused: copying, saving and freeing such a tree recurse.
constexpr int MAX_DEPTH = 256;
// Objects with more keys than this are refused too (each key is checked against the others).
constexpr int MAX_KEYS = 1000;
// And documents of more values than this (a value takes tens of bytes once parsed; shipped files hold
// hundreds, saves and downloads a few thousand).
constexpr int MAX_VALUES = 250000;

// Parses text (comments allowed when asked). On failure returns false and says why in error.
bool Parse(std::string_view text, Json& out, std::string* error, bool comments = true);

// "a string", "a number", ... for messages.
std::string TypeName(const Json& j);

template <class I>
std::string ReadInteger(const Json& j, I& v) {
    static_assert(std::is_integral_v<I> && !std::is_same_v<I, bool>);
    if (!j.is_number_integer()) return "expected a whole number, got " + TypeName(j);
    const auto outside = [] {
        return "expected a whole number in " + std::to_string(std::numeric_limits<I>::min()) + ".." +
               std::to_string(std::numeric_limits<I>::max());
    };
    if (j.is_number_unsigned()) {
        const std::uint64_t u = j.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) return outside();
        v = static_cast<I>(u);
        return "";
    }
    const std::int64_t s = j.get<std::int64_t>();
    if constexpr (std::is_signed_v<I>) {
        if (s < static_cast<std::int64_t>(std::numeric_limits<I>::min()) ||
            s > static_cast<std::int64_t>(std::numeric_limits<I>::max()))
            return outside();
    } else {
        if (s < 0 ||
            static_cast<std::uint64_t>(s) > static_cast<std::uint64_t>(std::numeric_limits<I>::max()))
            return outside();
    }
    v = static_cast<I>(s);
    return "";
}

// A finite number that fits the target type (1e300 is no float).
template <class F>
std::string ReadFloating(const Json& j, F& v) {
    static_assert(std::is_floating_point_v<F>);
    if (!j.is_number()) return "expected a number, got " + TypeName(j);
    const double d = j.get<double>();
    if (!std::isfinite(d) || std::abs(d) > static_cast<double>(std::numeric_limits<F>::max()))
        return "the number " + j.dump() + " is out of range";
    v = static_cast<F>(d);
    return "";
}

std::string ReadBool(const Json& j, bool& v);
std::string ReadString(const Json& j, std::string& v);

// An enumeration by name ("Box") or by its number; names has the type's values when it registered them
// (only those are taken), else the number only has to fit bytes (the underlying integer's size).
std::string ReadEnum(const Json& j, std::int64_t& v, const EnumNames* names, size_t bytes);
// The same straight into an enumeration of type E.
template <class E>
std::string ReadEnumOf(const Json& j, E& v) {
    static_assert(std::is_enum_v<E>);
    using U = std::underlying_type_t<E>;
    const EnumNames& names = EnumNamesOf<E>();
    if (names.items.empty()) {
        U u{};
        std::string m = ReadInteger(j, u);
        if (m.empty()) v = static_cast<E>(u);
        return m;
    }
    std::int64_t x = 0;
    std::string m = ReadEnum(j, x, &names, sizeof(U));
    if (m.empty()) v = static_cast<E>(x);
    return m;
}
// An enumeration's JSON: its name when it has one, else its number.
Json WriteEnum(std::int64_t v, const EnumNames* names);

} // namespace engine::jsonread
