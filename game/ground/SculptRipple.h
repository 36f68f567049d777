#pragma once
// A ripple in the soft ground: a sculpt object (drawn into the height field) that swells, spreads and settles
// over its duration, then deactivates itself so that its pool can hand it out again.

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

class SculptRipple : public engine::Component {
public:
    float StartRadius = 0.03f; // metres
    float EndRadius = 0.16f;
    float Height = 0.012f; // metres at the start; 0 at the end
    float Duration = 0.6f; // seconds of scaled game time

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(engine::TypeBuilder<SculptRipple>& b);

private:
    void Apply(float t);
};
