#pragma once
// Plain-record JSON, the format of the save data and of the downloaded settings.
//
// A record is a JSON object of its fields in declaration order; texts are strings, integers and floats are
// numbers, booleans true/false, an enumeration its integer value (its name is read too), a list an array.
// Values are read by the same checked readers as templates (engine/core/JsonRead.h). On reading, a missing
// key or a value of the wrong type (or out of the field's range) leaves the field as it was, which for a new
// record is its constructor's default; unknown keys are ignored; list elements of the wrong type are
// skipped. A record describes its fields once, for the writer and the reader alike:
//
//   struct LvData {
//       int LV = 0;
//       std::string ID;
//       template <class B>
//       static void Reflect(B& b) {
//           b.Field("LV", &LvData::LV);
//           b.Field("ID", &LvData::ID);
//       }
//       void OnBeforeSerialize();  // optional: the writer calls it before it reads the fields
//       void OnAfterDeserialize(); // optional: the reader calls it after it has filled the fields
//   };
//
// A nested record is read (and its after-read step run) even when its key is missing. This header pulls in
// nlohmann/json: include it from sources only.

#include "engine/core/JsonRead.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace PlainJson {

using Json = nlohmann::ordered_json;

namespace detail {

template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {};

template <class T>
struct FieldWriter;
template <class T>
concept Record = requires(FieldWriter<T>& w) {
    T::Reflect(w);
};

} // namespace detail

template <class V>
Json Write(V& v);
template <class V>
bool Read(const Json& j, V& v);

namespace detail {

template <class T>
struct FieldWriter {
    T& rec;
    Json& out;
    template <class V>
    void Field(const char* key, V T::*member) {
        out[key] = Write(rec.*member);
    }
};

template <class T>
void ReadRecord(const Json& obj, T& rec);

template <class T>
struct FieldReader {
    T& rec;
    const Json& in;
    template <class V>
    void Field(const char* key, V T::*member) {
        auto it = in.find(key);
        if constexpr (Record<V>) {
            static const Json EMPTY = Json::object();
            ReadRecord(it != in.end() && it->is_object() ? *it : EMPTY, rec.*member);
        } else {
            if (it != in.end()) Read(*it, rec.*member);
        }
    }
};

template <class T>
void ReadRecord(const Json& obj, T& rec) {
    FieldReader<T> r{rec, obj};
    T::Reflect(r);
    if constexpr (requires { rec.OnAfterDeserialize(); }) rec.OnAfterDeserialize();
}

} // namespace detail

// The JSON value of v; a record runs its before-write step first (hence the non-const reference).
template <class V>
Json Write(V& v) {
    if constexpr (std::is_same_v<V, bool>) {
        return Json(v);
    } else if constexpr (std::is_enum_v<V>) {
        return Json(static_cast<std::int64_t>(v));
    } else if constexpr (std::is_integral_v<V>) {
        return Json(v);
    } else if constexpr (std::is_floating_point_v<V>) {
        return Json(static_cast<double>(v));
    } else if constexpr (std::is_same_v<V, std::string>) {
        return Json(v);
    } else if constexpr (detail::IsVector<V>::value) {
        Json a = Json::array();
        for (auto& e : v) a.push_back(Write(e));
        return a;
    } else if constexpr (detail::Record<V>) {
        if constexpr (requires { v.OnBeforeSerialize(); }) v.OnBeforeSerialize();
        Json o = Json::object();
        detail::FieldWriter<V> w{v, o};
        V::Reflect(w);
        return o;
    } else {
        static_assert(sizeof(V) == 0, "not a plain-record field type");
    }
}

// Sets v from j when j has v's type; otherwise leaves v alone and returns false.
template <class V>
bool Read(const Json& j, V& v) {
    if constexpr (std::is_same_v<V, bool>) {
        return engine::jsonread::ReadBool(j, v).empty();
    } else if constexpr (std::is_enum_v<V>) {
        return engine::jsonread::ReadEnumOf(j, v).empty();
    } else if constexpr (std::is_integral_v<V>) {
        return engine::jsonread::ReadInteger(j, v).empty();
    } else if constexpr (std::is_floating_point_v<V>) {
        return engine::jsonread::ReadFloating(j, v).empty();
    } else if constexpr (std::is_same_v<V, std::string>) {
        return engine::jsonread::ReadString(j, v).empty();
    } else if constexpr (detail::IsVector<V>::value) {
        if (!j.is_array()) return false;
        V list;
        for (const Json& e : j) {
            typename V::value_type item{};
            if (Read(e, item)) list.push_back(std::move(item));
        }
        v = std::move(list);
        return true;
    } else if constexpr (detail::Record<V>) {
        if (!j.is_object()) return false;
        detail::ReadRecord(j, v);
        return true;
    } else {
        static_assert(sizeof(V) == 0, "not a plain-record field type");
    }
}

// The record as compact JSON text. Invalid UTF-8 in a text field is written as U+FFFD.
template <class T>
std::string ToText(T& rec) {
    return Write(rec).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Fills rec from a JSON object text. False, with rec untouched, for empty text, text that does not parse (or
// nests deeper than the reader's limit), or a document that is not an object.
template <class T>
bool FromText(std::string_view text, T& rec) {
    if (text.empty()) return false;
    Json j;
    if (!engine::jsonread::Parse(text, j, nullptr, false) || !j.is_object()) return false;
    detail::ReadRecord(j, rec);
    return true;
}

} // namespace PlainJson
