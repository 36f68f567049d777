/*
 * Tints two beams through their property blocks and places them wherever the caller asks.
 * ClearOnce runs the fade from black as a tween under this component's instance id, so a restart
 * or OnDestroy can end it, while UpdatePos independently sets position, facing and height on each
 * call.
 */
#include "game/gameplay/PThumRay.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/gfx/ShaderProperties.h"
#include "engine/math/Math.h"
#include "engine/tween/Tween.h"
#include "game/core/MainCamM.h"
#include "game/core/TwHelper.h"

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<PThumRay>("PThumRay");
}

void PThumRay::Reflect(TypeBuilder<PThumRay>& b) {
    b.Field("Ray0", &PThumRay::Ray0);
    b.Field("Ray1", &PThumRay::Ray1);
    b.Field("ColPerfect", &PThumRay::ColPerfect);
    b.Field("DurPerfect", &PThumRay::DurPerfect);
}

void PThumRay::SetColor(const Color& c) {
    for (MeshRenderer* r : {Ray0.Get(), Ray1.Get()}) {
        if (!r) continue;
        MaterialPropertyBlock b;
        // The current block is read first so that writing it back changes the colour and keeps its
        // other properties.
        r->GetPropertyBlock(b);
        b.SetColor("_Color", c);
        r->SetPropertyBlock(b);
    }
}

void PThumRay::ClearOnce() {
    // An earlier fade must end first, or two tweens would write the colour in turn.
    TwHelper::AllKillByID(InstanceId());
    // Shared by both lambdas, since the progress value has to outlive this call. At 0.5 the
    // default colour gives (0.5, 0.475, 0.4, 0.775).
    auto t = std::make_shared<float>(0.0f);
    Ref<PThumRay> self = this;
    SetColor(Color(0, 0, 0, 1));
    Tweens::To([t] { return *t; },
               [t, self](float v) {
                   *t = v;
                   if (PThumRay* me = self.Get()) me->SetColor(Lerp(Color(0, 0, 0, 1), me->ColPerfect, v));
               },
               1.0f, DurPerfect)
        .SetEase(Ease::InOutQuad)
        .SetId(InstanceId())
        .SetLink(Handle());
}

void PThumRay::UpdatePos(glm::vec3 pos) {
    Transform* t = transform();
    t->SetLocalPosition(pos);
    if (MainCamM* cam = MainCamM::ST())
        if (Transform* ct = cam->CamTra.Get()) {
            glm::vec3 to = ct->LocalPosition() - pos;
            to.y = 0.0f; // upright: the camera taken at the ray's own height
            // With the camera almost straight above there is no horizontal direction to face, so
            // the last rotation stays.
            if (glm::dot(to, to) > 1e-10f) t->SetLocalRotation(LookRotation(to));
        }
    t->SetLocalScale({1.0f, Random::Range(0.9f, 1.1f), 1.0f});
}

void PThumRay::OnDestroy() {
    TwHelper::AllKillByID(InstanceId());
}
