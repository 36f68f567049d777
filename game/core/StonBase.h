#pragma once
// The singleton base of every manager: `T::ST()` reaches the one instance of a manager type, finding it
// lazily (even before it has initialised) through a table built from the object tagged "Root", then the
// scenes. Layering: game/core is the spine and may include every game folder (start-up makes every
// manager; the level flow drives the ball, goal item, camera and flush); this header includes the engine
// only. The folder table is tests/layering/LayeringTest.cpp, checked over the real includes.

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"

#include <memory>
#include <typeindex>
#include <unordered_map>

class StonBase : public engine::Component {
public:
    // Type table: concrete manager type -> the instance under "Root". Absent until first needed.
    using Dic = std::unordered_map<std::type_index, engine::Ref<StonBase>>;

    template <class T>
    static T* getFromDic() {
        if (!s_stonsDic) makeStonList();
        if (!s_stonsDic) return nullptr;
        auto it = s_stonsDic->find(std::type_index(typeid(T)));
        return it == s_stonsDic->end() ? nullptr : dynamic_cast<T*>(it->second.Get());
    }
    // Builds the table from every manager under the "Root" object, inactive ones included. Does nothing if
    // the table exists or no object carries the tag.
    static void makeStonList();
    static void deleteStonDic();
    static bool HasDic() { return s_stonsDic != nullptr; }
    // The object tagged "Root" (active ones first), or null.
    static engine::GameObject* FindRoot();

protected:
    // Called once, when this instance becomes the registered one (at its creation or at a lookup).
    virtual void initedSton() = 0;
    // The manager's set-up, in place of the creation hook, when it is the registered instance.
    virtual void readySton() = 0;
    // When the registered instance is destroyed, before it is unregistered.
    virtual void releaseSton() = 0;

    static inline std::unique_ptr<Dic> s_stonsDic;
};

template <class T>
class StonComponent : public StonBase {
public:
    // The registered instance, found lazily: the type table, then the first active T in the loaded scenes,
    // then the first T below "Root", active or not. Null when there is none.
    static T* ST() {
        if (T* s = _ston.Get()) return s;
        T* found = getFromDic<T>();
        if (!found) found = engine::World::FindObjectOfType<T>(false);
        if (!found)
            if (engine::GameObject* root = FindRoot()) found = root->GetComponentInChildren<T>(true);
        if (!found) return nullptr;
        _ston = found;
        static_cast<StonComponent<T>*>(found)->initedSton();
        return found;
    }
    // Whether an instance is registered; never looks one up.
    static bool IsExistSton() { return _ston.Get() != nullptr; }

    void OnCreate() final {
        if (!_ston.Get()) {
            _ston = static_cast<T*>(this);
            initedSton();
        }
        if (_ston.Get() == this) readySton();
    }

    void OnDestroy() final {
        if (_ston.Get() != this) return;
        releaseSton();
        _ston = nullptr;
        deleteStonDic();
    }

private:
    // A handle, not a pointer: an instance destroyed without ever running its hooks reads as gone.
    static inline engine::Ref<T> _ston;
};
