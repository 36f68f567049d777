/*
 * Emits the ground height under an object, with the object's script path, on the frames that Every
 * selects.
 */
#include "game/scripting/HeightTrace.h"

#include "engine/app/Trace.h"
#include "engine/core/GameObject.h"
#include "engine/time/Time.h"
#include "game/ground/DFolderM.h"
#include "game/ground/HMapM.h"
#include "game/scripting/Phase.h"

using namespace engine;

namespace GOAP {

namespace {
const bool s_reg = RegisterComponent<HeightTrace>("HeightTrace");
}

void HeightTrace::Reflect(TypeBuilder<HeightTrace>& b) {
    b.Field("Every", &HeightTrace::Every);
}

void HeightTrace::Update() {
    // An Every of 0 or less counts as 1, which also keeps the modulo from dividing by zero.
    if (!Trace::IsEnabled() || Time::FrameCount() % (Every > 0 ? Every : 1) != 0) return;
    const glm::vec3 p = DFolderM::SubPos(transform()->Position());
    Trace::Emit("height", ScriptPath(gameObject()), HMapM::GetHLinearPos(p));
}

} // namespace GOAP
