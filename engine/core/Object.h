#pragma once
// Identity and liveness of everything the engine hands out handles to (scene objects, components).
// Layering: engine/core includes only the standard library, glm and nlohmann-json (in sources); it never
// includes other engine folders or game/.

#include <cstddef>
#include <cstdint>

namespace engine {

class Object;

// A weak handle: names one Object by its slot and the slot's generation. It reads as null once the object is
// gone, and never points at a reused slot. Trivially copyable, no allocation.
struct ObjectHandle {
    uint32_t slot = 0; // 0 is never a live slot
    uint32_t gen = 0;

    Object* Get() const;
    bool Alive() const { return Get() != nullptr; }
    explicit operator bool() const { return Alive(); }
    bool operator==(const ObjectHandle&) const = default;
};

// Base of scene objects and components: an identity number unique for the life of the process, and a slot
// in the liveness table so that handles can tell whether it still exists.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Unique while the process runs; never reused. Used as the id of tweens and delayed actions.
    int InstanceId() const { return _instanceId; }
    ObjectHandle Handle() const { return {_slot, Generation()}; }

    // True from the moment a deferred destruction is requested; the object still exists until the end of
    // the frame.
    bool IsDestroyRequested() const { return _destroyRequested; }

    // Number of live Objects (for tests and leak checks).
    static int LiveCount();

protected:
    friend class World;
    bool _destroyRequested = false;

private:
    uint32_t Generation() const;
    int _instanceId;
    uint32_t _slot;
};

// A typed weak reference to an Object (a scene object or a component). Reads as null once the target is
// destroyed. Designer references, tween targets and event subscribers kept across frames use it.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : _h(p ? static_cast<const Object*>(p)->Handle() : ObjectHandle{}), _p(p) {}

    T* Get() const { return _h.Get() ? _p : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    operator T*() const { return Get(); }
    ObjectHandle Handle() const { return _h; }

    template <class U>
    bool operator==(const Ref<U>& o) const {
        return Get() == o.Get();
    }
    // Both pointer forms, so that comparing with a T* is an exact match and never ambiguous with the
    // comparison of two pointers after converting this one.
    bool operator==(const T* p) const { return Get() == p; }
    bool operator==(T* p) const { return Get() == p; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

private:
    ObjectHandle _h;
    T* _p = nullptr;
};

// A weak reference to an Object held by one of its interfaces (a component kept as its IFocus, say). Reads
// as null once the object behind the interface is destroyed; a pointer to something that is not an Object
// is never held (it reads as null from the start).
template <class I>
class RefAs {
public:
    RefAs() = default;
    RefAs(std::nullptr_t) {}
    RefAs(I* p) {
        const Object* o = p ? dynamic_cast<const Object*>(p) : nullptr;
        if (!o) return;
        _h = o->Handle();
        _p = p;
    }

    I* Get() const { return _h.Get() ? _p : nullptr; }
    I* operator->() const { return Get(); }
    I& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    operator I*() const { return Get(); }
    ObjectHandle Handle() const { return _h; }

    bool operator==(const I* p) const { return Get() == p; }
    bool operator==(I* p) const { return Get() == p; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

private:
    ObjectHandle _h;
    I* _p = nullptr;
};

} // namespace engine
