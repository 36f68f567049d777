#include "game/gameplay/BallFigureCtrler.h"

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "game/core/MathH.h"
#include "game/ground/SculptCtrlers.h"

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<BallFigureCtrler>("BallFigureCtrler");
} // namespace

void BallFigureCtrler::Reflect(TypeBuilder<BallFigureCtrler>& b) {
    b.Field("gndCollider", &BallFigureCtrler::gndCollider);
    b.Field("pointLight", &BallFigureCtrler::pointLight);
}

void BallFigureCtrler::OnCreate() {
    ballFigTra = transform();
    if (GameObject* g = gndCollider.Get()) gndColTra = g->transform();
    morphCtrler = gameObject()->GetComponent<MeshMorphCtrler>();
    if (GameObject* lit = pointLight.Get()) lit->transform()->SetLocalPosition({0.0f, 0.0f, 0.00675f});
    lastRotation = LookRotation(glm::vec3(0.0f, 1.0f, 0.0f));
}

void BallFigureCtrler::LateUpdate() {
    Transform* gnd = gndColTra.Get();
    if (!gnd) return;
    // Compared in the contact's own parent frame (game space once the contact has moved up beside the ball).
    glm::vec3 figPos = ballFigTra->Position();
    if (Transform* frame = gnd->Parent()) figPos = frame->InverseTransformPoint(figPos);
    float dist = glm::distance(figPos, gnd->LocalPosition());
    if (MeshMorphCtrler* morph = morphCtrler.Get())
        morph->SetMorphAmount(MathH::LerpWithCrop(dist, MORPH_DIST_MIN, MORPH_DIST_MAX, 0.0f, 1.0f));
    if (dist <= MORPH_DIST_MAX) lastRotation = gnd->Rotation();
    // In the air the figure keeps the last contact rotation instead of turning with the rolling ball.
    ballFigTra->SetRotation(lastRotation);
}
