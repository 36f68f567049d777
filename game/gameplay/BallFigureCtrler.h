#pragma once
// The ball's visible figure, a child of the ball. After all updates it squashes toward the ground as the
// ball sinks into its ground contact (the mesh-morph amount, read by the ball shader as "_Morph": 0 fully
// squashed, 1 round) and, while touching, takes the contact's rotation so that the squash follows the
// ground normal (the contact's forward axis) instead of the ball's roll.

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"

#include <glm/gtc/quaternion.hpp>

class MeshMorphCtrler;

class BallFigureCtrler : public engine::Component {
public:
    // Distances from the ball's centre to its contact plate (game units): fully squashed, and round.
    static constexpr float MORPH_DIST_MIN = 0.013f;
    static constexpr float MORPH_DIST_MAX = 0.02575f;

    engine::Ref<engine::GameObject> gndCollider; // the ball's ground-contact plate
    engine::Ref<engine::GameObject> pointLight;  // a small light just above the figure's centre

    void OnCreate() override;
    void LateUpdate() override;

    static void Reflect(engine::TypeBuilder<BallFigureCtrler>& b);

private:
    engine::Ref<engine::Transform> ballFigTra;
    engine::Ref<engine::Transform> gndColTra;
    engine::Ref<MeshMorphCtrler> morphCtrler;
    glm::quat lastRotation{1.0f, 0.0f, 0.0f, 0.0f};
};
