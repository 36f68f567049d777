/*
 * Turns effect templates into placed instances taken from the pool, and sends them back by
 * deactivating them. The named Make functions choose a template and a placement, then go through
 * MakeObj for world space or MakeOverlayObj for the level folder. The clearing functions work on
 * the pool's own lists, so they also reach instances that were not requested through this class.
 * Without a pool, making returns null and clearing does nothing.
 */
#include "game/core/EffectLoaderM.h"

#include "engine/core/GameObject.h"
#include "game/core/PoolM.h"
#include "game/ground/DFolderM.h"

#include <algorithm>

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<EffectLoaderM>("EffectLoaderM");

// Overlay effects hover at the thumb's height.
constexpr float OVERLAY_Y = 0.5f;

// Lets a failed pool request reach the caller as a null transform.
Transform* TraOf(GameObject* g) {
    return g ? g->transform() : nullptr;
}

// By index: a disable hook may add to the list.
void DeactivateAll(PoolM::List& list) {
    for (size_t i = 0; i < list.size(); ++i)
        if (GameObject* g = list[i].Get(); g && g->ActiveSelf()) g->SetActive(false);
}
} // namespace

void EffectLoaderM::Reflect(TypeBuilder<EffectLoaderM>& b) {
    b.Field("SE_RippleForTap", &EffectLoaderM::SE_RippleForTap);
    b.Field("SE_GoalDiveRipple", &EffectLoaderM::SE_GoalDiveRipple);
    b.Field("BallDeadParticle", &EffectLoaderM::BallDeadParticle);
    b.Field("BallGoalParticle", &EffectLoaderM::BallGoalParticle);
    b.Field("ItemAppearParticle", &EffectLoaderM::ItemAppearParticle);
    b.Field("ForceClearExclusionList", &EffectLoaderM::ForceClearExclusionList);
}

Transform* EffectLoaderM::MakeObj(const TemplateRef& src) {
    // glm's quaternion constructor takes w first, so (1, 0, 0, 0) is the identity rotation.
    return MakeObj(src, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

Transform* EffectLoaderM::MakeObj(const TemplateRef& src, glm::vec3 pos) {
    return MakeObj(src, pos, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

Transform* EffectLoaderM::MakeObj(const TemplateRef& src, glm::vec3 pos, glm::quat rot) {
    PoolM* pool = PoolM::ST();
    if (src.Empty() || !pool) return nullptr;
    return TraOf(pool->GetInstanceGO(src, pos, rot));
}

Transform* EffectLoaderM::MakeOverlayObj(const TemplateRef& src, glm::vec3 pos) {
    PoolM* pool = PoolM::ST();
    if (src.Empty() || !pool) return nullptr;
    Transform* t = TraOf(pool->GetInstanceGO(src, DFolderM::Tra()));
    // The position is set after parenting because it is local to the level folder. The caller's
    // height is dropped: (2, 7, 3) becomes (2, 0.5, 3).
    if (t) t->SetLocalPosition({pos.x, OVERLAY_Y, pos.z});
    return t;
}

Transform* EffectLoaderM::MakeTapRipple(glm::vec3 pos) {
    return MakeOverlayObj(SE_RippleForTap, pos);
}

Transform* EffectLoaderM::MakeRippleWithSize(glm::vec3 pos, float size) {
    Transform* t = MakeOverlayObj(SE_RippleForTap, pos);
    // The instance may be null, and that null is passed on to the caller.
    if (t) t->SetLocalScale(glm::vec3(size));
    return t;
}

Transform* EffectLoaderM::MakeGoalDiveRipple(glm::vec3 pos) {
    return MakeOverlayObj(SE_GoalDiveRipple, pos);
}

Transform* EffectLoaderM::MakeBallDeadParticle(glm::vec3 pos, glm::quat rot) {
    return MakeObj(BallDeadParticle, pos, rot);
}

Transform* EffectLoaderM::MakeBallGoalParticle(glm::vec3 pos) {
    return MakeObj(BallGoalParticle, pos);
}

Transform* EffectLoaderM::MakeItemAppearParticle(glm::vec3 pos) {
    return MakeObj(ItemAppearParticle, pos);
}

void EffectLoaderM::ForceClearInstance(const TemplateRef& src) {
    PoolM* pool = PoolM::ST();
    if (src.Empty() || !pool) return;
    DeactivateAll(pool->GetPooledList(src));
}

void EffectLoaderM::ForceClearInstancesOnThisLV() {
    PoolM* pool = PoolM::ST();
    if (!pool) return;
    for (const auto& entry : pool->GetAllPooledDic()) {
        const std::string& path = entry.first;
        // Templates are matched by exact path, so an exclusion must be spelled the same as the
        // pool's key. With an empty exclusion list, all pooled templates are cleared.
        bool excluded = std::any_of(ForceClearExclusionList.begin(), ForceClearExclusionList.end(),
                                    [&](const TemplateRef& t) { return t.path == path; });
        // The entry is read-only in this loop while DeactivateAll takes a modifiable list, so the
        // list is fetched from the pool by its path.
        if (!excluded) DeactivateAll(pool->GetPooledList({path}));
    }
}
