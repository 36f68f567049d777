#pragma once
// One walk of the component registry for every test executable that registers types: each creatable type is
// made with a value different from its default in every designer field, saved, loaded back (under an
// inactive holder, so that no lifecycle hook runs) and saved again; every field must show its new value and
// come back with it.

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/math/Color.h"
#include "engine/math/Math.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

namespace engine::test {

struct RoundTripOptions {
    // A template file under the content folder that template fields may name (it is parsed when loaded).
    std::string templatePath;
    // Types left out, with the reason in the caller's comment.
    std::set<std::string> skip;
};

namespace detail {

// Sets the field at addr to a value its default does not have. self is the object references point at.
inline void SetOtherValue(void* addr, const FieldDesc& f, GameObject* self, const RoundTripOptions& o) {
    switch (f.kind) {
    case FieldKind::Bool:
        *static_cast<bool*>(addr) = !*static_cast<bool*>(addr);
        break;
    case FieldKind::Int:
        *static_cast<int32_t*>(addr) += 3;
        break;
    case FieldKind::Float:
        *static_cast<float*>(addr) += 0.5f;
        break;
    case FieldKind::Double:
        *static_cast<double*>(addr) += 0.25;
        break;
    case FieldKind::String:
        *static_cast<std::string*>(addr) += "rt";
        break;
    case FieldKind::Enum: {
        int64_t cur = f.enumSize == 1   ? *static_cast<int8_t*>(addr)
                      : f.enumSize == 2 ? *static_cast<int16_t*>(addr)
                      : f.enumSize == 8 ? *static_cast<int64_t*>(addr)
                                        : *static_cast<int32_t*>(addr);
        int64_t next = cur ^ 1;
        if (f.enumNames && !f.enumNames->items.empty())
            for (auto& item : f.enumNames->items)
                if (item.second != cur) {
                    next = item.second;
                    break;
                }
        if (f.enumSize == 1)
            *static_cast<int8_t*>(addr) = static_cast<int8_t>(next);
        else if (f.enumSize == 2)
            *static_cast<int16_t*>(addr) = static_cast<int16_t>(next);
        else if (f.enumSize == 8)
            *static_cast<int64_t*>(addr) = next;
        else
            *static_cast<int32_t*>(addr) = static_cast<int32_t>(next);
        break;
    }
    case FieldKind::Vec2:
        *static_cast<glm::vec2*>(addr) += glm::vec2(0.5f, -0.25f);
        break;
    case FieldKind::Vec3:
        *static_cast<glm::vec3*>(addr) += glm::vec3(0.5f, -0.25f, 0.125f);
        break;
    case FieldKind::Vec4:
        *static_cast<glm::vec4*>(addr) += glm::vec4(0.5f, -0.25f, 0.125f, 0.75f);
        break;
    case FieldKind::Quat:
        *static_cast<glm::quat*>(addr) = EulerToQuat({10.0f, 20.0f, 30.0f}) * *static_cast<glm::quat*>(addr);
        break;
    case FieldKind::Color: {
        auto* c = static_cast<Color*>(addr);
        *c = Color(c->r > 0.5f ? 0.25f : 0.75f, 0.5f, 0.125f, c->a > 0.5f ? 0.5f : 1.0f);
        break;
    }
    case FieldKind::Template:
        static_cast<TemplateRef*>(addr)->path = o.templatePath;
        break;
    case FieldKind::Asset:
        static_cast<AssetRef*>(addr)->path = "rt/asset.png";
        break;
    case FieldKind::ObjectRef:
        f.assign(addr, self);
        break;
    case FieldKind::ComponentRef:
        // The holder carries a component of the referenced type when the test adds one; else it stays null.
        if (Component* c = f.findOn(self)) f.assign(addr, c);
        break;
    case FieldKind::List:
        f.listResize(addr, 2);
        for (size_t i = 0; i < 2; ++i) SetOtherValue(f.listAt(addr, i), *f.element, self, o);
        break;
    case FieldKind::Record:
        for (auto& rf : f.record->fields) SetOtherValue(rf.access(addr), rf, self, o);
        break;
    }
}

// The component's saved entry (its JSON object) in a holder's saved tree.
inline nlohmann::ordered_json EntryOf(const std::string& saved, const std::string& type) {
    auto j = nlohmann::ordered_json::parse(saved);
    for (auto& c : j["components"])
        if (c["type"] == type) return c;
    return {};
}

} // namespace detail

inline void RoundTripEveryRegisteredType(const RoundTripOptions& o = {}) {
    GameObject* off = GameObject::Create("RoundTripOff");
    off->SetActive(false);
    int tried = 0;
    for (const TypeInfo* t : TypeRegistry::All()) {
        if (!t->create || o.skip.count(t->name)) continue;
        SCOPED_TRACE(t->name);
        ++tried;
        GameObject* plain = GameObject::Create("Holder");
        plain->SetParent(off);
        plain->AddComponent(TypeRegistry::Create(t->name));
        const nlohmann::ordered_json defaults = detail::EntryOf(Templates::Save(plain), t->name);

        GameObject* g = GameObject::Create("Holder");
        g->SetParent(off);
        Component* c = g->AddComponent(TypeRegistry::Create(t->name));
        std::vector<const TypeInfo*> chain;
        for (const TypeInfo* b = t; b; b = b->Base()) chain.push_back(b);
        for (const TypeInfo* b : chain)
            for (auto& f : b->fields) detail::SetOtherValue(f.access(b->self(c)), f, g, o);
        const std::string saved = Templates::Save(g);
        const nlohmann::ordered_json changed = detail::EntryOf(saved, t->name);
        for (const TypeInfo* b : chain)
            for (auto& f : b->fields) {
                const bool nullRef = f.kind == FieldKind::ComponentRef && changed[f.name].is_null();
                if (!nullRef) {
                    EXPECT_NE(changed[f.name], defaults[f.name])
                        << "field `" << f.name << "` saved its default after a change: " << changed[f.name];
                }
            }

        // The component's fields come back as they were; the whole tree is stable from the first load on (a
        // transform type moves its object from its fields when loaded).
        LoadReport rep;
        GameObject* back = Templates::InstantiateText(saved, t->name, off, &rep);
        ASSERT_NE(back, nullptr) << rep.Joined();
        EXPECT_TRUE(rep.Ok()) << rep.Joined();
        const std::string again = Templates::Save(back);
        EXPECT_EQ(detail::EntryOf(again, t->name), changed) << again;
        GameObject* third = Templates::InstantiateText(again, t->name, off, &rep);
        ASSERT_NE(third, nullptr) << rep.Joined();
        EXPECT_EQ(Templates::Save(third), again);
    }
    EXPECT_GT(tried, 0);
    World::DestroyImmediate(off);
}

} // namespace engine::test
