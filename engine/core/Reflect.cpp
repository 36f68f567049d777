/*
 * Keeps the process-wide table of component types and answers lookups by name or by C++ type.
 * RegisterComponent hands a filled TypeInfo to Add, which indexes it; lookups go through R, which
 * first makes sure Transform is registered. Create builds a component from its name and stamps it
 * with its type.
 */
#include "engine/core/Reflect.h"

#include "engine/core/Check.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

#include <cassert>
#include <typeindex>
#include <unordered_map>

namespace engine {

namespace {

struct Registry {
    // The other three members point at the TypeInfo objects owned here; these live on the heap, so
    // the pointers hold while the vector grows.
    std::vector<std::unique_ptr<TypeInfo>> owned;
    std::vector<const TypeInfo*> all;
    std::unordered_map<std::string, const TypeInfo*> byName;
    std::unordered_map<std::type_index, const TypeInfo*> byType;
};

Registry& Raw() {
    static Registry r;
    return r;
}

// The engine's own component types are there before any lookup, whatever the order of static registration.
Registry& R() {
    static bool s_core = false;
    if (!s_core) {
        s_core = true;
        RegisterComponent<Transform>("Transform", false);
    }
    return Raw();
}

} // namespace

const TypeInfo* TypeInfo::Base() const {
    return baseTypeId ? TypeRegistry::Find(*baseTypeId) : nullptr;
}

const TypeInfo* TypeRegistry::Add(std::unique_ptr<TypeInfo> info) {
    Registry& r = Raw();
    if (!DD_CHECK(!r.byName.count(info->name), "a component type name is registered twice")) return nullptr;
    const TypeInfo* raw = info.get();
    r.byName[raw->name] = raw;
    r.byType[std::type_index(*raw->typeId)] = raw;
    r.all.push_back(raw);
    r.owned.push_back(std::move(info));
    return raw;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    Registry& r = R();
    auto it = r.byName.find(std::string(name));
    return it == r.byName.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(const std::type_info& type) {
    Registry& r = R();
    auto it = r.byType.find(std::type_index(type));
    return it == r.byType.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::FindFor(const Component& c) {
    return Find(typeid(c));
}

const std::vector<const TypeInfo*>& TypeRegistry::All() {
    return R().all;
}

std::unique_ptr<Component> TypeRegistry::Create(std::string_view name) {
    const TypeInfo* t = Find(name);
    // Null for an unknown name and for a type registered without a factory, as Transform is.
    if (!t || !t->create) return nullptr;
    auto c = t->create();
    c->_type = t;
    return c;
}

} // namespace engine
