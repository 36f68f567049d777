/*
 * Plays a widening, flattening ripple each time its object is enabled, by tweening a progress
 * value from 0 to 1 and turning it into a scale. On completion the object deactivates itself, so
 * activating it again replays the ripple.
 */
#include "game/ground/SculptRipple.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "game/core/TwHelper.h"

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<SculptRipple>("SculptRipple");
}

void SculptRipple::Reflect(TypeBuilder<SculptRipple>& b) {
    b.Field("StartRadius", &SculptRipple::StartRadius);
    b.Field("EndRadius", &SculptRipple::EndRadius);
    b.Field("Height", &SculptRipple::Height);
    b.Field("Duration", &SculptRipple::Duration);
}

void SculptRipple::Apply(float t) {
    // The mesh is a unit sphere: its scale is the ripple's diameter across and its height up.
    float r = StartRadius + (EndRadius - StartRadius) * t;
    // The squared falloff flattens the ripple early: halfway through, a Height of 0.2 is down to
    // 0.05.
    float h = Height * (1.0f - t) * (1.0f - t);
    transform()->SetLocalScale({r * 2.0f, h * 2.0f, r * 2.0f});
}

void SculptRipple::OnEnable() {
    // Ends a leftover tween first, so that two never write the scale at once.
    TwHelper::AllKillByID(InstanceId());
    Apply(0.0f);
    // Getter and setter share this progress value, which the tween's copies of the lambdas keep
    // alive after OnEnable returns.
    auto t = std::make_shared<float>(0.0f);
    Ref<SculptRipple> self = this;
    Tweens::To([t] { return *t; },
               [t, self](float v) {
                   *t = v;
                   if (self) self->Apply(v);
               },
               1.0f, Duration)
        .SetEase(Ease::OutQuad)
        .SetId(InstanceId())
        .SetLink(Handle())
        .OnComplete([self] {
            if (self) self->gameObject()->SetActive(false);
        });
}

void SculptRipple::OnDisable() {
    TwHelper::AllKillByID(InstanceId());
}
