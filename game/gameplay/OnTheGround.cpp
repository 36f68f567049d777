/*
 * Samples the ground height anew each frame, so the object follows ground that changes shape.
 */
#include "game/gameplay/OnTheGround.h"

#include "game/ground/HMapM.h"

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<OnTheGround>("OnTheGround");
} // namespace

void OnTheGround::Update() {
    _tra->SetLocalPosition(HMapM::GetLandY(_tra->LocalPosition(), HeightFromLand));
}
