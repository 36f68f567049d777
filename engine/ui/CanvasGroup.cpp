/*
 * Works out what the enabled groups on an object and above it amount to, walking up the parents on
 * every query and caching nothing. The three static queries share Walk and differ in what their
 * callback gathers and whether it can end the walk early.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"

namespace engine {

namespace {

const bool s_registered = RegisterComponent<CanvasGroup>("CanvasGroup");

// Calls f on each enabled group from g upward until one ignores its parents; f returns false to stop.
template <class F>
void Walk(const GameObject* g, F&& f) {
    for (; g; g = g->Parent()) {
        bool stop = false;
        for (auto& c : g->Components()) {
            auto* group = dynamic_cast<CanvasGroup*>(c.get());
            if (!group || !group->Enabled()) continue;
            if (!f(*group)) return;
            // Acted on only after the whole object is done, so other groups beside this one still
            // count and just the parents are cut off.
            stop = stop || group->ignoreParentGroups;
        }
        if (stop) return;
    }
}

} // namespace

void CanvasGroup::Reflect(TypeBuilder<CanvasGroup>& b) {
    b.Field("alpha", &CanvasGroup::alpha);
    b.Field("interactable", &CanvasGroup::interactable);
    b.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    b.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

float CanvasGroup::AlphaAt(const GameObject* g) {
    float a = 1.0f;
    Walk(g, [&](const CanvasGroup& c) {
        a *= c.alpha;
        return true;
    });
    return a;
}

bool CanvasGroup::RaycastsReach(const GameObject* g) {
    bool reach = true;
    // The assigned value is also the callback's result, so the first false ends the walk.
    Walk(g, [&](const CanvasGroup& c) { return reach = c.blocksRaycasts; });
    return reach;
}

bool CanvasGroup::InteractionAllowed(const GameObject* g) {
    bool allowed = true;
    Walk(g, [&](const CanvasGroup& c) { return allowed = c.interactable; });
    return allowed;
}

} // namespace engine
