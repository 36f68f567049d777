#pragma once
// The game's multicast callbacks: HCallback<Args...> returns nothing, HCallbackReturn<Args..., TR> returns
// the last listener's result.
//
// A callback is "none" (IsNull) or an ordered list of entries, each a target object and a function. The
// list is shared and never changed in place: Append and Remove make a new one. An invocation walks the list
// as it stood when it began, so listeners that add or remove entries (or replace the callback) during the
// call take effect from the next invocation. Entries whose target derives from engine::Object remember its
// handle; once that object is destroyed they are skipped, and the next Append or Remove drops them.
//
//     HCallback<int> onGem;
//     onGem.AddUnique(HCallback<int>::Make(this, &UIGemCnt::OnGemGot));   // subscribe once
//     onGem -= HCallback<int>::Make(this, &UIGemCnt::OnGemGot);           // unsubscribe
//     onGem.Invoke(3);

#include "engine/core/Object.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

template <class R, class... Args>
class HMulticast;

namespace hcallback_detail {

// What identifies an entry's function: the bytes of a function pointer, a member function pointer or a
// key chosen by the caller, with their type so that equal bytes of different kinds never match.
struct Key {
    static constexpr std::size_t CAPACITY = 32;
    const std::type_info* type = nullptr; // null for the empty entry
    std::array<unsigned char, CAPACITY> bytes{};

    template <class K>
    static Key Of(const K& k) {
        static_assert(sizeof(K) <= CAPACITY, "HCallback key too large: use an integer, enum or pointer");
        static_assert(std::has_unique_object_representations_v<K>,
                      "HCallback keys compare by their bytes: use an integer, enum or pointer");
        Key key;
        key.type = &typeid(K);
        std::memcpy(key.bytes.data(), &k, sizeof(K));
        return key;
    }

    template <class K>
    K As() const {
        K k;
        std::memcpy(&k, bytes.data(), sizeof(K));
        return k;
    }

    bool operator==(const Key& o) const {
        if (!type || !o.type) return type == o.type;
        return *type == *o.type && bytes == o.bytes;
    }
};

template <class... Ts>
struct TypeList {};

// Splits Args..., TR into HMulticast<TR, Args...>.
template <class Done, class... Rest>
struct SplitLast {
    static_assert(sizeof...(Rest) > 0, "HCallbackReturn needs at least its result type");
};
template <class... Done, class Last>
struct SplitLast<TypeList<Done...>, Last> {
    using type = HMulticast<Last, Done...>;
};
template <class... Done, class T, class... Rest>
struct SplitLast<TypeList<Done...>, T, Rest...> : SplitLast<TypeList<Done..., T>, Rest...> {};

} // namespace hcallback_detail

template <class R, class... Args>
class HMulticast {
    static_assert((!std::is_rvalue_reference_v<Args> && ...),
                  "HCallback arguments go to every listener, so they cannot be rvalue references");

public:
    // One listener. Invoking it never reaches a destroyed engine::Object target; other targets must
    // outlive the entry.
    class Entry {
    public:
        // The empty entry: invoking it does nothing (and returns R{}).
        Entry() = default;

        // A free or static function; the target is null.
        Entry(R (*fn)(Args...)) : _key(hcallback_detail::Key::Of(fn)), _call(&CallFree) {
            assert(fn && "HCallback entry made from a null function pointer");
        }

        // A member function of target (C is the class that declares it, T the target's own class).
        template <class T, class C>
        Entry(T* target, R (C::*method)(Args...))
            : _self(static_cast<C*>(target)), _key(hcallback_detail::Key::Of(method)),
              _call(&CallMember<C, R (C::*)(Args...)>) {
            static_assert(std::is_base_of_v<C, T>,
                          "the member function belongs to a class the target is not");
            assert(target && method && "HCallback entry needs a target object and a member function");
            SetTarget(target);
        }
        template <class T, class C>
        Entry(const T* target, R (C::*method)(Args...) const)
            : _self(const_cast<C*>(static_cast<const C*>(target))), _key(hcallback_detail::Key::Of(method)),
              _call(&CallMember<const C, R (C::*)(Args...) const>) {
            static_assert(std::is_base_of_v<C, T>,
                          "the member function belongs to a class the target is not");
            assert(target && method && "HCallback entry needs a target object and a member function");
            SetTarget(target);
        }

        // Any callable (a lambda), told apart by target and a caller-chosen key (an integer, enum or
        // pointer; keys of different types never match). target may be null.
        template <class T, class K, class F>
        Entry(T* target, const K& key, F&& fn)
            : _key(hcallback_detail::Key::Of(key)), _call(&CallFunction), _fn(std::forward<F>(fn)) {
            static_assert(!std::is_same_v<std::decay_t<K>, const char*> &&
                              !std::is_same_v<std::decay_t<K>, char*>,
                          "string literals need not share an address: use an integer or enum key");
            assert(_fn && "HCallback entry made from an empty function");
            SetTarget(target);
        }
        template <class K, class F>
        Entry(std::nullptr_t, const K& key, F&& fn)
            : Entry(static_cast<const void*>(nullptr), key, std::forward<F>(fn)) {}

        // Same target object and same function (or key).
        bool operator==(const Entry& o) const {
            return _target == o._target && _handle == o._handle && _key == o._key;
        }

        bool IsEmpty() const { return _call == nullptr; }
        // False once a target deriving from engine::Object has been destroyed.
        bool Reaches() const { return !_tracked || _handle.Alive(); }

        R Call(const Args&... args) const {
            if (_call) return _call(*this, args...);
            if constexpr (!std::is_void_v<R>) return R{};
        }

    private:
        template <class T>
        void SetTarget(T* target) {
            _target = static_cast<const void*>(target);
            if constexpr (std::is_base_of_v<engine::Object, std::remove_cv_t<T>>) {
                if (target) {
                    _handle = static_cast<const engine::Object*>(target)->Handle();
                    _tracked = true;
                }
            }
        }

        template <class C, class M>
        static R CallMember(const Entry& e, const Args&... args) {
            return (static_cast<C*>(e._self)->*e._key.template As<M>())(args...);
        }
        static R CallFree(const Entry& e, const Args&... args) {
            return e._key.template As<R (*)(Args...)>()(args...);
        }
        static R CallFunction(const Entry& e, const Args&... args) { return e._fn(args...); }

        const void* _target = nullptr; // identity of the target, as the pointer given
        void* _self = nullptr;         // the target as the member function's class, for the call
        engine::ObjectHandle _handle;
        bool _tracked = false;
        hcallback_detail::Key _key;
        R (*_call)(const Entry&, const Args&...) = nullptr;
        std::function<R(Args...)> _fn; // only for callables
    };

    HMulticast() = default;
    HMulticast(std::nullptr_t) {}
    HMulticast(const Entry& e) : _list(std::make_shared<const std::vector<Entry>>(1, e)) {}

    template <class T, class C>
    static Entry Make(T* target, R (C::*method)(Args...)) {
        return Entry(target, method);
    }
    template <class T, class C>
    static Entry Make(const T* target, R (C::*method)(Args...) const) {
        return Entry(target, method);
    }
    static Entry Make(R (*fn)(Args...)) { return Entry(fn); }
    template <class T, class K, class F>
    static Entry Make(T* target, const K& key, F&& fn) {
        return Entry(target, key, std::forward<F>(fn));
    }
    template <class K, class F>
    static Entry Make(std::nullptr_t, const K& key, F&& fn) {
        return Entry(nullptr, key, std::forward<F>(fn));
    }

    // A callback holding one empty entry, for events that must never be none.
    static HMulticast WithEmptyEntry() { return HMulticast(Entry()); }

    bool IsNull() const { return _list == nullptr; }
    explicit operator bool() const { return _list != nullptr; }
    // Entries in the list, including those of destroyed targets not yet dropped.
    int Count() const { return _list ? static_cast<int>(_list->size()) : 0; }
    bool Contains(const Entry& e) const { return FindLast(e) != NONE; }

    void Append(const Entry& e) {
        std::vector<Entry> v = Copy(NONE);
        v.push_back(e);
        Assign(std::move(v));
    }

    // Removes the last entry equal to e; nothing changes when there is none. Removing the only entry
    // leaves the callback none.
    void Remove(const Entry& e) {
        std::size_t i = FindLast(e);
        if (i != NONE) Assign(Copy(i));
    }

    // Remove, then Append: subscribing twice leaves one entry, and re-subscribing moves it to the end.
    void AddUnique(const Entry& e) {
        std::vector<Entry> v = Copy(FindLast(e));
        v.push_back(e);
        Assign(std::move(v));
    }

    HMulticast& operator+=(const Entry& e) {
        Append(e);
        return *this;
    }
    HMulticast& operator-=(const Entry& e) {
        Remove(e);
        return *this;
    }

    // Calls every entry in order with the same arguments; none does nothing. The result is the last
    // reached entry's, or R{} when no entry was reached.
    R Invoke(const Args&... args) const {
        // Held here so that the list outlives the call even if a listener replaces it or destroys the
        // owner of this callback; this is not touched after the first call.
        std::shared_ptr<const std::vector<Entry>> list = _list;
        if constexpr (std::is_void_v<R>) {
            if (!list) return;
            for (const Entry& e : *list)
                if (e.Reaches()) e.Call(args...);
        } else {
            R result{};
            if (!list) return result;
            for (const Entry& e : *list)
                if (e.Reaches()) result = e.Call(args...);
            return result;
        }
    }

private:
    static constexpr std::size_t NONE = static_cast<std::size_t>(-1);

    std::size_t FindLast(const Entry& e) const {
        if (!_list) return NONE;
        for (std::size_t i = _list->size(); i-- > 0;)
            if ((*_list)[i] == e) return i;
        return NONE;
    }

    // The entries of destroyed targets are dropped here, where a new list is made anyway.
    std::vector<Entry> Copy(std::size_t skip) const {
        std::vector<Entry> v;
        if (!_list) return v;
        v.reserve(_list->size() + 1);
        for (std::size_t i = 0; i < _list->size(); ++i)
            if (i != skip && (*_list)[i].Reaches()) v.push_back((*_list)[i]);
        return v;
    }

    void Assign(std::vector<Entry> v) {
        if (v.empty())
            _list.reset();
        else
            _list = std::make_shared<const std::vector<Entry>>(std::move(v));
    }

    std::shared_ptr<const std::vector<Entry>> _list;
};

template <class... Args>
using HCallback = HMulticast<void, Args...>;

// HCallbackReturn<Args..., TR>: the last template argument is the result type.
template <class... ArgsThenResult>
using HCallbackReturn =
    typename hcallback_detail::SplitLast<hcallback_detail::TypeList<>, ArgsThenResult...>::type;

struct HCallbackExtensions {
    // Invokes the callback unless it is none.
    template <class... Args>
    static void NullSafe(const HCallback<Args...>& cb, const std::type_identity_t<Args>&... args) {
        if (!cb.IsNull()) cb.Invoke(args...);
    }
};
