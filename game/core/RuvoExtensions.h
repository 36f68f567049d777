#pragma once
// Small helpers on engine types used throughout the game.

#include "engine/core/Transform.h"

struct RuvoExtensions {
    // Local position zero, rotation identity, scale one.
    static void ResetTra(engine::Transform* t) {
        if (t) t->ResetLocal();
    }
};
