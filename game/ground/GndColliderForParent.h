#pragma once
// The ball's ground contact: a collision plate that follows the ball over the height map every physics step,
// tilted to the ground's local normal, so the ball rests on (and rolls down) the soft ground. It rescues a
// ball that has sunk more than half a radius into the ground. Placed as a child of the ball; at creation it
// moves itself up to the ball's parent (the game-space frame) so that it does not turn with the ball.

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"

namespace engine {
class Collider;
class GameObject;
class Rigidbody;
} // namespace engine

class GndColliderForParent : public engine::Component {
public:
    void OnCreate() override;
    void FixedUpdate() override;

    // The target's radius in world units (its local x scale times its sphere's radius).
    float TargetRadius() const { return _tarRadius; }

private:
    engine::Ref<engine::Transform> _tra;
    engine::Ref<engine::GameObject> _target;
    engine::Ref<engine::Transform> _tarTra;
    engine::Ref<engine::Rigidbody> _tarRig;
    engine::Ref<engine::Collider> _tarCol;
    float _tarRadius = 0.0f;
};
