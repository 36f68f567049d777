#pragma once
// Locks the device's automatic rotation while at least one component asks for it, and unlocks it when the
// last request goes.

#include "engine/core/Component.h"

#include <vector>

class ScAutoRotateM {
public:
    // The first request locks rotation to the current orientation; a component is held once.
    static void AddLockRequest(engine::Component* c);
    // When no request remains, rotation is free again: portrait, both landscapes, and upside down only on
    // screens of unknown density or with a short side of at least 90 mm.
    static void RemLockRequest(engine::Component* c);
    static bool IsLocked() { return !_rList.empty(); }

    // Drops every request without touching the rotation flags (tests).
    static void ResetStatics() { _rList.clear(); }

private:
    static void Prune();
    static void Lock();
    static void Unlock();

    // Components holding a lock; destroyed ones are dropped at the next request.
    static inline std::vector<engine::Ref<engine::Component>> _rList;
};
