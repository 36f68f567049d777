#pragma once
// Designer fields: every component type registers its name and describes its fields once, by member pointers.
// The same description loads templates, saves them and names the field in load errors.
//
//   struct Spinner : Component {
//       float speed = 90.0f;                 // degrees per second
//       Ref<Transform> pivot;
//       static void Reflect(TypeBuilder<Spinner>& b) { b.Field("speed", &Spinner::speed);
//                                                      b.Field("pivot", &Spinner::pivot); }
//   };
//   static const bool s_reg = RegisterComponent<Spinner>("Spinner");
//
// Plain records (structs with their own static Reflect) nest inside components and lists. This header holds
// no JSON: the codec lives in the template loader.

#include "engine/core/Object.h"

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace engine {

class Component;
class GameObject;
struct Color;

// A reference to another template file, by path under content/ ("effects/Ripple.json").
struct TemplateRef {
    std::string path;
    bool Empty() const { return path.empty(); }
    bool operator==(const TemplateRef&) const = default;
};

// A reference to an asset file, by path under content/ ("shaders/ground.shader").
struct AssetRef {
    std::string path;
    bool Empty() const { return path.empty(); }
    bool operator==(const AssetRef&) const = default;
};

enum class FieldKind {
    Bool,
    Int,
    Float,
    Double,
    String,
    Enum,
    Vec2,
    Vec3,
    Vec4,
    Quat,
    Color,
    ObjectRef,    // Ref<GameObject>
    ComponentRef, // Ref<SomeComponent>
    Template,
    Asset,
    List,
    Record,
};

struct RecordInfo;
template <class T>
class TypeBuilder;

// The names content writes for the values of an enumeration ("kind": "Box"); one table per enum type,
// filled once by RegisterEnum. Old content with numbers still reads.
struct EnumNames {
    std::vector<std::pair<std::string, int64_t>> items;
    bool flags = false; // a set of bits: any number made of the named values' bits is a value too
};

template <class E>
EnumNames& EnumNamesOf() {
    static EnumNames names;
    return names;
}

//   static const bool s_kind = RegisterEnum<Kind>({{"Sphere", Kind::Sphere}, {"Box", Kind::Box}});
template <class E>
bool RegisterEnum(std::initializer_list<std::pair<const char*, E>> items) {
    static_assert(std::is_enum_v<E>);
    EnumNames& n = EnumNamesOf<E>();
    n.items.clear();
    for (auto& [name, value] : items) n.items.emplace_back(name, static_cast<int64_t>(value));
    return true;
}

// The same for an enumeration of bit flags: combinations without a name of their own are written as numbers.
template <class E>
bool RegisterFlags(std::initializer_list<std::pair<const char*, E>> items) {
    RegisterEnum<E>(items);
    EnumNamesOf<E>().flags = true;
    return true;
}

struct FieldDesc {
    std::string name;
    FieldKind kind = FieldKind::Int;
    size_t enumSize = 4;                  // bytes of an enum's underlying integer
    const EnumNames* enumNames = nullptr; // the enum's value names (empty until registered)
    // Address of the field inside an instance (a component or a record).
    std::function<void*(void*)> access;
    // ComponentRef: finds the referenced component on an object, stores a target into a field, reads one.
    Component* (*findOn)(GameObject*) = nullptr;
    bool (*assign)(void* field, Object* target) = nullptr;
    Object* (*read)(const void* field) = nullptr;
    const std::type_info* targetType = nullptr; // ComponentRef: the referenced type, for messages
    // List: element description and operations on the vector.
    std::shared_ptr<FieldDesc> element;
    size_t (*listSize)(const void*) = nullptr;
    void (*listResize)(void*, size_t) = nullptr;
    void* (*listAt)(void*, size_t) = nullptr;
    // Record
    const RecordInfo* record = nullptr;
};

struct RecordInfo {
    std::string name;
    std::vector<FieldDesc> fields;
};

// The first live component of type T on g (defined with GameObject).
template <class T>
Component* FindComponentOn(GameObject* g);

namespace detail {

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
    using Element = T;
};
template <class T>
concept HasReflect = requires(TypeBuilder<T>& b) {
    T::Reflect(b);
};

template <class R>
const RecordInfo* RecordOf();

// Fills kind-specific parts of a field description for a value of type V.
template <class V>
void Describe(FieldDesc& f);

} // namespace detail

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(std::vector<FieldDesc>& fields) : _fields(fields) {}

    template <class V>
    TypeBuilder& Field(std::string name, V T::*member) {
        FieldDesc f;
        f.name = std::move(name);
        f.access = [member](void* self) -> void* { return &(static_cast<T*>(self)->*member); };
        detail::Describe<V>(f);
        _fields.push_back(std::move(f));
        return *this;
    }

private:
    std::vector<FieldDesc>& _fields;
};

struct TypeInfo {
    std::string name;
    std::vector<FieldDesc> fields; // this type's own fields; a registered base type's come before them
    std::function<std::unique_ptr<Component>()> create;
    // Converts a component of this type to the address its own fields are relative to.
    std::function<void*(Component*)> self;
    const std::type_info* typeId = nullptr;
    const std::type_info* baseTypeId = nullptr;

    // The registered base type, if any (looked up on use: registration order across files is not fixed).
    const TypeInfo* Base() const;
};

class TypeRegistry {
public:
    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(const std::type_info& type);
    // The most derived registered type of a component.
    static const TypeInfo* FindFor(const Component& c);
    template <class T>
    static const TypeInfo* Of() {
        return Find(typeid(T));
    }
    static const std::vector<const TypeInfo*>& All();
    static const TypeInfo* Add(std::unique_ptr<TypeInfo> info);
    static std::unique_ptr<Component> Create(std::string_view name);
};

// Registers a component type. Base, if given, is a registered base type whose fields load before T's own.
template <class T, class Base = void>
bool RegisterComponent(std::string name, bool creatable = true) {
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->typeId = &typeid(T);
    if constexpr (!std::is_void_v<Base>) {
        static_assert(std::is_base_of_v<Base, T>, "Base must be a base class of T");
        info->baseTypeId = &typeid(Base);
    }
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
        if (creatable) info->create = [] { return std::unique_ptr<Component>(new T()); };
    }
    info->self = [](Component* c) -> void* { return static_cast<T*>(c); };
    if constexpr (detail::HasReflect<T>) {
        TypeBuilder<T> b(info->fields);
        T::Reflect(b);
    }
    return TypeRegistry::Add(std::move(info)) != nullptr;
}

// ---- implementation details ----------------------------------------------------------------------------

namespace detail {

template <class R>
const RecordInfo* RecordOf() {
    static const RecordInfo info = [] {
        RecordInfo r;
        TypeBuilder<R> b(r.fields);
        R::Reflect(b);
        return r;
    }();
    return &info;
}

template <class V>
void Describe(FieldDesc& f) {
    if constexpr (std::is_same_v<V, bool>)
        f.kind = FieldKind::Bool;
    else if constexpr (std::is_enum_v<V>) {
        f.kind = FieldKind::Enum;
        f.enumSize = sizeof(V);
        f.enumNames = &EnumNamesOf<V>();
    } else if constexpr (std::is_integral_v<V>) {
        static_assert(sizeof(V) == 4 && std::is_signed_v<V>, "integer designer fields are signed 32-bit");
        f.kind = FieldKind::Int;
    } else if constexpr (std::is_same_v<V, float>)
        f.kind = FieldKind::Float;
    else if constexpr (std::is_same_v<V, double>)
        f.kind = FieldKind::Double;
    else if constexpr (std::is_same_v<V, std::string>)
        f.kind = FieldKind::String;
    else if constexpr (std::is_same_v<V, glm::vec2>)
        f.kind = FieldKind::Vec2;
    else if constexpr (std::is_same_v<V, glm::vec3>)
        f.kind = FieldKind::Vec3;
    else if constexpr (std::is_same_v<V, glm::vec4>)
        f.kind = FieldKind::Vec4;
    else if constexpr (std::is_same_v<V, glm::quat>)
        f.kind = FieldKind::Quat;
    else if constexpr (std::is_same_v<V, Color>)
        f.kind = FieldKind::Color;
    else if constexpr (std::is_same_v<V, TemplateRef>)
        f.kind = FieldKind::Template;
    else if constexpr (std::is_same_v<V, AssetRef>)
        f.kind = FieldKind::Asset;
    else if constexpr (IsRef<V>::value) {
        using Target = typename IsRef<V>::Target;
        if constexpr (std::is_same_v<Target, GameObject>) {
            f.kind = FieldKind::ObjectRef;
            f.assign = [](void* field, Object* o) {
                auto* g = dynamic_cast<Target*>(o);
                *static_cast<V*>(field) = g;
                return g != nullptr || o == nullptr;
            };
        } else {
            f.kind = FieldKind::ComponentRef;
            f.findOn = &FindComponentOn<Target>;
            f.assign = [](void* field, Object* o) {
                auto* t = dynamic_cast<Target*>(o);
                *static_cast<V*>(field) = t;
                return t != nullptr || o == nullptr;
            };
            f.targetType = &typeid(Target);
        }
        f.read = [](const void* field) -> Object* { return static_cast<const V*>(field)->Get(); };
    } else if constexpr (IsVector<V>::value) {
        using E = typename IsVector<V>::Element;
        static_assert(!std::is_same_v<E, bool>, "use std::vector<int> for lists of flags");
        f.kind = FieldKind::List;
        f.element = std::make_shared<FieldDesc>();
        f.element->name = f.name;
        Describe<E>(*f.element);
        f.listSize = [](const void* v) { return static_cast<const V*>(v)->size(); };
        f.listResize = [](void* v, size_t n) { static_cast<V*>(v)->resize(n); };
        f.listAt = [](void* v, size_t i) -> void* { return &(*static_cast<V*>(v))[i]; };
    } else if constexpr (HasReflect<V>) {
        f.kind = FieldKind::Record;
        f.record = RecordOf<V>();
    } else {
        static_assert(sizeof(V) == 0, "this field type cannot be a designer field");
    }
}

} // namespace detail
} // namespace engine
