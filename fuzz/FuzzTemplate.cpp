// Templates from hostile text: checking never runs a hook and never crashes, whatever the file holds.
//
// The mutator below keeps inputs near-valid, so that the fuzzer spends its time inside the loader rather than
// in the JSON parser: it parses the input, picks one value and gives it another type, a value at the edge of
// a range, a path that leaves the content folder, a registered component type or field name, or deep
// nesting, and writes the JSON back. Input that does not parse is mutated byte-wise.

#include "engine/core/JsonRead.h"
#include "engine/core/Reflect.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dir = [] {
        std::string d = std::string(DRIPDALE_BINARY_DIR) + "/fuzz-template";
        std::error_code ec;
        std::filesystem::create_directories(d, ec);
        return ec ? std::filesystem::temp_directory_path().string() : d;
    }();
    const std::string path = dir + "/input.json";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size > 0) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    engine::Templates::ClearCache();
    engine::LoadReport report;
    engine::Templates::Check(path, report);
    return 0;
}

// libFuzzer's own byte-wise mutation; absent from the replay build.
extern "C" __attribute__((weak)) size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

using engine::jsonread::Json;

// Values of every JSON type, at the edges of the ranges fields have, and paths that leave the content folder.
Json Palette(std::mt19937& rng) {
    static const Json values[] = {
        7,
        -1,
        0,
        2147483648LL,
        -2147483649LL,
        4294967296LL,
        18446744073709551615ULL,
        0.5,
        1e300,
        -1e39,
        3.5e38,
        "yes",
        "",
        "Box",
        "NoSuchValue",
        "#FF00FF",
        "#GGHHII",
        "/etc/hostname",
        "../../x.json",
        "/dev/zero",
        "templates/effects/TapRipple.json",
        "materials/Ground.mat",
        "Hinge/Pin",
        true,
        false,
        nullptr,
        Json::array(),
        Json::object(),
        Json::array({1, 2, 3}),
        Json::array({1, "2", 3}),
        Json::array({0, 0}),
        Json{{"x", 1}, {"y", 0}, {"z", 0}, {"w", 1}},
        Json{{"path", 5}},
        Json{{"path", ""}, {"type", "Camera"}},
    };
    return values[rng() % std::size(values)];
}

// Keys the loader knows, and the registered types' field names.
std::string Key(std::mt19937& rng) {
    static const char* keys[] = {"name",     "active", "tag",  "layer", "transform", "components", "children",
                                 "template", "scene",  "type", "pos",   "rot",       "scale",      "enabled"};
    const auto& types = engine::TypeRegistry::All();
    if (rng() % 2 == 0 || types.empty()) return keys[rng() % std::size(keys)];
    const engine::TypeInfo* t = types[rng() % types.size()];
    if (t->fields.empty()) return t->name;
    return t->fields[rng() % t->fields.size()].name;
}

std::string TypeName(std::mt19937& rng) {
    const auto& types = engine::TypeRegistry::All();
    return types.empty() ? "Camera" : types[rng() % types.size()]->name;
}

void Collect(Json& j, std::vector<Json*>& out) {
    if (out.size() > 4096) return;
    out.push_back(&j);
    if (j.is_structured())
        for (auto& e : j) Collect(e, out);
}

// One change at one value; false when the change picked does not apply there.
bool MutateOnce(Json& root, std::mt19937& rng) {
    std::vector<Json*> nodes;
    Collect(root, nodes);
    Json& n = *nodes[rng() % nodes.size()];
    switch (rng() % 7) {
    case 0: // another type or an edge value
        n = Palette(rng);
        return true;
    case 1: // a known key with an odd value
        if (!n.is_object()) return false;
        n[Key(rng)] = Palette(rng);
        return true;
    case 2: { // a component of a registered type with one of its fields
        if (!n.is_object() && !n.is_array()) return false;
        const std::string type = TypeName(rng);
        Json c = {{"type", type}};
        if (const engine::TypeInfo* t = engine::TypeRegistry::Find(type); t && !t->fields.empty())
            c[t->fields[rng() % t->fields.size()].name] = Palette(rng);
        if (n.is_array())
            n.push_back(std::move(c));
        else
            n["components"] = Json::array({std::move(c)});
        return true;
    }
    case 3: // one element more or less
        if (n.is_array() && !n.empty()) {
            if (rng() % 2)
                n.push_back(Json(n[rng() % n.size()]));
            else
                n.erase(n.begin() + static_cast<long>(rng() % n.size()));
            return true;
        }
        if (n.is_object() && !n.empty()) {
            auto it = n.begin();
            std::advance(it, static_cast<long>(rng() % n.size()));
            n.erase(it);
            return true;
        }
        return false;
    case 4: { // nesting around a value: a little (a list where a number was), or near and past the limit
        if (rng() % 2) return false;
        const int depth = static_cast<int>(rng() % 4 == 0 ? 200 + rng() % 100 : 1 + rng() % 3);
        Json v = std::move(n);
        for (int i = 0; i < depth; ++i) {
            Json a = Json::array();
            a.push_back(std::move(v));
            v = std::move(a);
        }
        n = std::move(v);
        return true;
    }
    case 5: // a child object, so that paths grow
        if (!n.is_object()) return false;
        n["children"] = Json::array({Json{{"name", "Hinge"}, {"children", Json::array()}}});
        return true;
    default: // an instance of a template file, inside the content folder or not
        if (!n.is_object()) return false;
        n["template"] = Palette(rng);
        return true;
    }
}

void Mutate(Json& root, std::mt19937& rng) {
    for (int tries = 0; tries < 16 && !MutateOnce(root, rng); ++tries) {
    }
}

size_t ByteMutate(uint8_t* data, size_t size, size_t maxSize, std::mt19937& rng) {
    if (LLVMFuzzerMutate) return LLVMFuzzerMutate(data, size, maxSize);
    if (size == 0 && maxSize > 0) data[size++] = '{';
    for (int i = 0; i < 4 && size > 0; ++i) data[rng() % size] = static_cast<uint8_t>(rng());
    return size;
}

} // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    std::mt19937 rng(seed);
    Json j;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (rng() % 16 == 0 || !engine::jsonread::Parse(text, j, nullptr))
        return ByteMutate(data, size, maxSize, rng);
    const int rounds = 1 + static_cast<int>(rng() % 3);
    for (int i = 0; i < rounds; ++i) Mutate(j, rng);
    std::string out;
    try {
        out = j.dump(-1, ' ', false, Json::error_handler_t::replace);
    } catch (const std::exception&) {
        return ByteMutate(data, size, maxSize, rng);
    }
    if (out.size() > maxSize) return ByteMutate(data, size, maxSize, rng);
    std::memcpy(data, out.data(), out.size());
    return out.size();
}
