#pragma once
// Canvas groups: one setting for a whole subtree. Alphas multiply down the tree; a group that does not block
// raycasts, or that is not interactable, makes everything below it so. A group that ignores its parents
// starts the product over from itself.

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace engine {

class GameObject;

class CanvasGroup : public Component {
public:
    float alpha = 1.0f; // 0..1
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // What the enabled groups on g and above it make of these for g.
    static float AlphaAt(const GameObject* g);
    static bool RaycastsReach(const GameObject* g);
    static bool InteractionAllowed(const GameObject* g);

    static void Reflect(TypeBuilder<CanvasGroup>& b);
};

} // namespace engine
