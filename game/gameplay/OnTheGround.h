#pragma once
// Keeps a (decorative) object on the ground surface: every frame its local position, in game space, drops
// or rises to the ground below it plus HeightFromLand.

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"

class OnTheGround : public engine::Component {
public:
    float HeightFromLand = 0.0f; // game units above the ground

    void OnCreate() override { _tra = transform(); }
    void Update() override;

    static void Reflect(engine::TypeBuilder<OnTheGround>& b) {
        b.Field("HeightFromLand", &OnTheGround::HeightFromLand);
    }

private:
    engine::Ref<engine::Transform> _tra;
};
