#pragma once
// The effect loader: names the game's standard effects and places them through the pool. Every Make...
// returns the instance's transform, or null when the template is unset or cannot be built (or no pool
// exists). Overlay effects stand in sculpt space under the level folder at height 0.5, where the thumb
// hovers; the others are placed in world space under the main scene's root.

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "game/core/StonBase.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

class EffectLoaderM : public StonComponent<EffectLoaderM> {
public:
    engine::TemplateRef SE_RippleForTap;
    engine::TemplateRef SE_GoalDiveRipple;
    engine::TemplateRef BallDeadParticle;
    engine::TemplateRef BallGoalParticle;
    engine::TemplateRef ItemAppearParticle;
    // Templates whose instances a forced level change leaves alone.
    std::vector<engine::TemplateRef> ForceClearExclusionList;

    // At the origin with no rotation; at pos with no rotation; at pos and rot (world space).
    engine::Transform* MakeObj(const engine::TemplateRef& src);
    engine::Transform* MakeObj(const engine::TemplateRef& src, glm::vec3 pos);
    engine::Transform* MakeObj(const engine::TemplateRef& src, glm::vec3 pos, glm::quat rot);
    // Under the level folder at local (pos.x, 0.5, pos.z).
    engine::Transform* MakeOverlayObj(const engine::TemplateRef& src, glm::vec3 pos);

    engine::Transform* MakeTapRipple(glm::vec3 pos);
    // The tap ripple scaled uniformly by size.
    engine::Transform* MakeRippleWithSize(glm::vec3 pos, float size);
    engine::Transform* MakeGoalDiveRipple(glm::vec3 pos);
    engine::Transform* MakeBallDeadParticle(glm::vec3 pos, glm::quat rot);
    engine::Transform* MakeBallGoalParticle(glm::vec3 pos);
    engine::Transform* MakeItemAppearParticle(glm::vec3 pos);

    // Deactivates every active instance of src (back to the pool).
    void ForceClearInstance(const engine::TemplateRef& src);
    void ClearAllTapRipple() { ForceClearInstance(SE_RippleForTap); }
    // For a forced level change: every pooled template but those of ForceClearExclusionList.
    void ForceClearInstancesOnThisLV();

    static void Reflect(engine::TypeBuilder<EffectLoaderM>& b);

protected:
    void initedSton() override {}
    void readySton() override {}
    void releaseSton() override {}
};
