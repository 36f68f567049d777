#pragma once
// Placement markers in level content, which lies under the level folder in sculpt space: where the goal item
// and the ball appear (MarkerRef) and where the camera looks while the stage forms (MarkerFocus).

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "game/gameplay/FocusPoint.h"
#include "game/gameplay/ItemGemCtrler.h"

#include <cstdint>

class MarkerRef : public engine::Component {
public:
    enum class TypPos : int32_t { Land = 0, Float = 1, Fix = 2 };

    TypPos PosTyp = TypPos::Land;
    float HeightFromLand = 0.05f; // metres above the ground for Land (and Float when below it)

    // Game-space position: Land, the ground below raised by HeightFromLand; Float, that point when it is
    // higher than the marker, else the marker; Fix, the marker itself.
    glm::vec3 GmSpcPos() const;
    // The same before the component has been created (authoring tools).
    glm::vec3 GmSpcPosNoPlaying() const;

    void OnCreate() override { _tra = transform(); }

    static void Reflect(engine::TypeBuilder<MarkerRef>& b);

private:
    engine::Ref<engine::Transform> _tra;
};

// Where a gem is created: on the marker's second consecutive active frame, so that the level and the
// ground under it have settled (a marker that skips a frame starts counting again).
class MarkerGem : public engine::Component {
public:
    using TypPos = MarkerRef::TypPos;

    engine::TemplateRef Tpl; // the gem (carries ItemGemCtrler)
    TypPos PosTyp = TypPos::Land;
    int Worth = 1;

    ItemGemCtrler* Gem() const { return _gem.Get(); }
    bool CanMake() const { return _canMake; }

    void OnCreate() override { _tra = transform(); }
    void Update() override;

    static void Reflect(engine::TypeBuilder<MarkerGem>& b);

private:
    engine::Ref<engine::Transform> _tra;
    bool _canMake = true;
    int _prevFrame = -999;
    engine::Ref<ItemGemCtrler> _gem;
};

// A level's camera focus: a FocusPoint whose object lies in sculpt space, optionally taking the camera's
// position from a template transform.
class MarkerFocus : public FocusPoint {
public:
    engine::Ref<engine::Transform>
        TplTra_; // when set, the camera stands at this transform's game-space point

    glm::vec3 GmSpcPos() const override;
    glm::vec3 UniqueCamPos() override;

    static void Reflect(engine::TypeBuilder<MarkerFocus>& b) { b.Field("_TplTra", &MarkerFocus::TplTra_); }
};
