#pragma once
// Placement markers in level content, which lies under the level folder in sculpt space: where the goal item
// and the ball appear (MarkerRef) and where the camera looks while the stage forms (MarkerFocus).

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "game/gameplay/FocusPoint.h"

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
    engine::Transform* _tra = nullptr;
};

// A level's camera focus: a FocusPoint whose object lies in sculpt space, optionally taking the camera's
// position from a template transform.
class MarkerFocus : public FocusPoint {
public:
    engine::Ref<engine::Transform>
        _TplTra; // when set, the camera stands at this transform's game-space point

    glm::vec3 GmSpcPos() const override;
    glm::vec3 UniqueCamPos() override;

    static void Reflect(engine::TypeBuilder<MarkerFocus>& b) { b.Field("_TplTra", &MarkerFocus::_TplTra); }
};
