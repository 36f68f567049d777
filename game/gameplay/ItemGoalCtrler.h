#pragma once
// The goal item: a spinning figure with a light that rides the ground at its marker. Within VACUUM_DIST the
// ball is drawn in by an acceleration that grows as the distance shrinks; once the ball is within HIT_DIST,
// or has hovered within HIT_CONSIDER_DIST for HIT_CONSIDER_SEC, the item reports the hit once, spins up and
// later jumps and dives into the ground. Stars that reach it make it flash. One per level, made from the
// level's template through the pool; positions are game space (its local position under the main root).

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/math/Color.h"
#include "engine/tween/Ease.h"
#include "game/core/HCallback.h"
#include "game/gameplay/IFocus.h"

#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace engine {
class Material;
class MeshRenderer;
class PointLight;
class Rigidbody;
} // namespace engine
class ItemGoalSound;
class MarkerRef;
class PlayerBallM;

class ItemGoalCtrler : public engine::Component, public IFocus {
public:
    static constexpr float ROTATE_SPEED = 40.0f; // idle spin, degrees per second
    static constexpr float JUMP_TIME = 0.9f;     // seconds
    static constexpr float JUMP_H = 0.4f;
    static constexpr float VACUUM_DIST = 0.12f;
    static constexpr float VACUUM_DIST_SQR = 0.0144f;
    static constexpr float HIT_DIST = 0.005f;
    static constexpr float HIT_DIST_SQR = 0.000025f;
    static constexpr float HIT_CONSIDER_DIST = 0.05f;
    static constexpr float HIT_CONSIDER_DIST_SQR = 0.0025f;
    static constexpr float HIT_CONSIDER_SEC = 2.0f;
    // Pull: acceleration = (item - ball) * min(VACUUM_POW / distSqr, VACUUM_MAX); a ball exactly on the
    // centre counts as VACUUM_MIN_DIST_SQR away.
    static constexpr float VACUUM_POW = 0.196f;
    static constexpr float VACUUM_MAX = 1029.0f;
    static constexpr float VACUUM_MIN_DIST_SQR = 0.000001f;

    engine::Ref<engine::Transform> FigTra; // the visible figure, a child
    engine::Ref<engine::PointLight> Lit;
    engine::Ref<ItemGoalSound> SoundCtrler;
    engine::TemplateRef AppearLitTpl;                    // light effect where the item is about to appear
    engine::Color FigColYellow{1.0f, 0.85f, 0.3f, 1.0f}; // all stars in
    engine::Color LitColYellow{1.0f, 0.8f, 0.3f, 1.0f};
    engine::Color FigColHit{1.0f, 1.0f, 1.0f, 1.0f}; // the flash when a star arrives
    engine::Color LitColHit{1.0f, 1.0f, 1.0f, 1.0f};

    // Appears at marker; callback runs 1.8 s later (the level makes the ball appear then), hitCallback
    // once, when the ball arrives.
    void StartAppear(HCallback<> callback, HCallback<> hitCallback, MarkerRef* marker);
    // The goal animation (0.9 s); callback runs at its end, then the item deactivates itself.
    void JumpAndDive(HCallback<> callback);
    // A star has reached the item.
    void HitWithStar();

    bool IsHitBall() const { return _isHitBall; }
    // Squared distance to the ball at the last physics step that measured it (the largest float before).
    float DistBallSqr() const { return _distSqr; }
    glm::vec3 GmSpcPos() const { return _tra ? _tra->LocalPosition() : glm::vec3(0.0f); }
    bool CanUseAsTar() const;

    bool UsePeek() const override { return true; }
    glm::vec3 FocusPos() override { return GmSpcPos(); }
    float FocusPower() const override { return 0.6f; }
    bool UseUniqueCamPos() const override { return false; }
    glm::vec3 UniqueCamPos() override { return glm::vec3(1.0f); }

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    // The pull and the arrival test.
    void FixedUpdate() override;

    static void Reflect(engine::TypeBuilder<ItemGoalCtrler>& b);

private:
    void frameStep(float dt);
    void arrive();
    PlayerBallM* ball();
    // One renderer of the figure, with its own copy of its material and that material's own tint.
    struct FigPart {
        engine::Ref<engine::MeshRenderer> render;
        std::shared_ptr<engine::Material> mat;
        engine::Color colDefault;
    };
    void setFigEnabled(bool on);
    // Every renderer of the figure back to its own tint.
    void resetFigCols();
    // Tweens of the figure's colours (every renderer to fig; each to its own default when fig is unset)
    // and of the light's colour to lit; they share the colour targets.
    void tweenCols(std::optional<engine::Color> fig, engine::Color lit, float dur, engine::Ease ease,
                   float delay);

    bool _isHitBall = false;
    float _distSqr = std::numeric_limits<float>::max();
    engine::Ref<engine::Transform> _tra;
    HCallback<> _ballHitCallback;
    float _rotSpeed = ROTATE_SPEED; // degrees per second
    engine::Ref<PlayerBallM> _ball;
    engine::Ref<engine::Rigidbody> _ballRig;
    std::vector<FigPart> _figParts; // every renderer under the figure
    engine::Color _litColDefault;
    engine::Ref<MarkerRef> _refMarker;
    float _timeHitConsider = 0.0f; // seconds in the hover zone
    float _jmpStY = 0.0f;
    float _jmpT = -1.0f; // the jump's tweened time, -1..1
};
