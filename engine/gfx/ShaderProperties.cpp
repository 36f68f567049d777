/*
 * Turns names into small integer ids through one process-wide table, and keeps a set's values in a
 * short list with at most one entry per id. Setters go through Slot, which finds or adds the entry
 * and fixes its type; getters go through Find and fall back to a default when there is no entry.
 */
#include "engine/gfx/ShaderProperties.h"

#include <cassert>
#include <string>
#include <unordered_map>

namespace engine {

namespace {
struct NameTable {
    std::unordered_map<std::string, int> ids;
    std::vector<std::string> names;
};
NameTable& Names() {
    static NameTable t;
    return t;
}
} // namespace

// A new name takes the next free index, so the third distinct name gets id 2 and names[2] holds
// it. Entries are not removed, which keeps ids valid.
int PropertyToID(std::string_view name) {
    NameTable& t = Names();
    auto it = t.ids.find(std::string(name));
    if (it != t.ids.end()) return it->second;
    int id = static_cast<int>(t.names.size());
    t.names.emplace_back(name);
    t.ids.emplace(t.names.back(), id);
    return id;
}

const std::string& PropertyName(int id) {
    static const std::string none;
    const NameTable& t = Names();
    if (id < 0 || id >= static_cast<int>(t.names.size())) return none;
    return t.names[static_cast<size_t>(id)];
}

const PropertyValue* PropertySet::Find(int id) const {
    for (const PropertyValue& v : _values)
        if (v.id == id) return &v;
    return nullptr;
}

// A change of type replaces the whole entry, so a float set over a texture drops the texture and
// leaves the other fields at their defaults. The reference lasts only until the set next grows or
// shrinks.
PropertyValue& PropertySet::Slot(int id, PropertyType type) {
    assert(id >= 0 && "property ids come from PropertyToID");
    PropertyValue fresh;
    fresh.id = id;
    fresh.type = type;
    for (PropertyValue& v : _values)
        if (v.id == id) {
            if (v.type != type) v = std::move(fresh);
            return v;
        }
    _values.push_back(std::move(fresh));
    return _values.back();
}

void PropertySet::Remove(int id) {
    for (size_t i = 0; i < _values.size(); ++i)
        if (_values[i].id == id) {
            _values.erase(_values.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

void PropertySet::SetFloat(int id, float v) {
    Slot(id, PropertyType::Float).vector = glm::vec4(v, 0, 0, 0);
}
void PropertySet::SetVector(int id, const glm::vec4& v) {
    Slot(id, PropertyType::Vector).vector = v;
}
void PropertySet::SetMatrix(int id, const glm::mat4& m) {
    Slot(id, PropertyType::Matrix).matrix = m;
}

void PropertySet::SetTexture(int id, std::shared_ptr<Texture> t) {
    // Removes a value of another type under this id as well, so a lookup moves on to the next
    // source.
    if (!t) return Remove(id);
    Slot(id, PropertyType::Texture).texture = std::move(t);
}

void PropertySet::SetFloatArray(int id, std::span<const float> v) {
    PropertyValue& slot = Slot(id, PropertyType::FloatArray);
    slot.array.resize(v.size());
    for (size_t i = 0; i < v.size(); ++i) slot.array[i] = glm::vec4(v[i], 0, 0, 0);
}

void PropertySet::SetVectorArray(int id, std::span<const glm::vec4> v) {
    Slot(id, PropertyType::VectorArray).array.assign(v.begin(), v.end());
}

float PropertySet::GetFloat(int id) const {
    const PropertyValue* v = Find(id);
    // The type is not checked: a stored vector yields its x, a matrix or texture yields 0.
    return v ? v->vector.x : 0.0f;
}
glm::vec4 PropertySet::GetVector(int id) const {
    const PropertyValue* v = Find(id);
    return v ? v->vector : glm::vec4(0.0f);
}
glm::mat4 PropertySet::GetMatrix(int id) const {
    const PropertyValue* v = Find(id);
    return v && v->type == PropertyType::Matrix ? v->matrix : glm::mat4(1.0f);
}
std::shared_ptr<Texture> PropertySet::GetTexture(int id) const {
    const PropertyValue* v = Find(id);
    return v ? v->texture : nullptr;
}

} // namespace engine
