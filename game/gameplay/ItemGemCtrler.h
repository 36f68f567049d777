#pragma once
// A gem, the bottom of a stack when its marker is worth several. Created by its level marker once the ball
// is about to appear; it materialises with a short birth animation, rides the ground at its marker (or
// floats, or stays fixed) and is collected when the ball touches it: then it releases a star toward the
// goal item and tells the award bookkeeping. Gems not collected when the level reaches Goal, or whose marker
// goes away, vanish. Positions are game space (the main scene's world frame). Traced as `gem <x> <z>` when
// the ball touches it.

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "game/core/GmStateM.h"

#include <cstdint>
#include <vector>

namespace engine {
class MeshRenderer;
class ParticleSystem;
} // namespace engine
class ItemGemForAdd;
class PlayerBallM;

class ItemGemCtrler : public engine::Component {
public:
    enum class TypPos : int32_t { Land = 0, Float = 1, Fix = 2 };
    enum class ItemState : int32_t { WaitBirth = 0, Making = 1, Valid = 2, Hitted = 3, Cleared = 4 };

    static constexpr float ROT_SPEED = 40.0f;     // the gem's own spin, degrees per second
    static constexpr float GEM_LAND_H = 0.011f;   // the figure's height above the ground
    static constexpr float DIST_ADD_GEM = 0.015f; // vertical spacing of stacked gems
    static constexpr float HIT_DIST = 0.04f;      // the ball collects within this distance
    static constexpr float HIT_DIST_SQR = 0.0016f;

    engine::Ref<engine::Transform> GrpHTra;      // the height group: follows the ground
    engine::Ref<engine::GameObject> GrpSubGO;    // shown from birth on
    engine::Ref<engine::Transform> GrpFigTra;    // the visible figure
    engine::Ref<engine::Transform> GrpTwRot;     // spun by the birth animation
    engine::Ref<engine::Transform> GrpSelfRot;   // spins constantly
    engine::Ref<engine::Transform> GrpShdTra;    // the shadow...
    engine::Ref<engine::MeshRenderer> ShdRender; // ...and its renderer
    engine::TemplateRef PtclBirth;
    engine::TemplateRef PtclHitBall;
    engine::TemplateRef PtclClear;
    engine::TemplateRef TplStar;      // the star a collected gem releases
    engine::TemplateRef TplGemForAdd; // an extra gem of a stack

    // Called by the marker right after creating the gem: where it stands, how, and how many gems it is.
    void SetMarker(engine::Transform* mkTra, int32_t posTyp, int worth);
    template <class E>
    void SetMarker(engine::Transform* mkTra, E posTyp, int worth) {
        SetMarker(mkTra, static_cast<int32_t>(posTyp), worth);
    }

    int Worth() const { return _worth; }
    ItemState State() const { return _state; }
    // Over the ground patch (|x| < 0.5 and |z| < 0.5), and whether it came over it on this frame.
    bool IsInside() const { return _isInside; }
    bool IsEnterInside() const { return _isEnterInside; }
    const std::vector<engine::Ref<ItemGemForAdd>>& AddGems() const { return _addGemAry; }

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<ItemGemCtrler>& b);

private:
    void onStateChanged(GmState cur, GmState pre);
    void changeState(ItemState s);
    void followGround(glm::vec3 pos);
    void startBirth();
    void clear();
    void hit(glm::vec3 f);
    PlayerBallM* ball();

    ItemState _state = ItemState::WaitBirth;
    bool _isInside = false;
    bool _isEnterInside = false;
    bool _isHitted = false;
    bool _isLvGoaled = false;
    bool _preIsLand = false;
    TypPos _posTyp = TypPos::Land;
    int _worth = 1;
    engine::Transform* _tra = nullptr;
    engine::Ref<engine::GameObject> _grpHGO;
    engine::Ref<PlayerBallM> _ball;
    engine::Ref<engine::ParticleSystem> _ptclBirthSys;
    engine::Ref<engine::Transform> _markerTra;
    engine::Ref<engine::GameObject> _markerGO;
    bool _hasMarker = false; // a marker was set (and may since have gone)
    std::vector<engine::Ref<ItemGemForAdd>> _addGemAry;
};
