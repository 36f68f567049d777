/*
 * Keeps the level folder's transform available to static callers, empties the folder at setup and
 * checks that it stands where the space conversions assume.
 */
#include "game/ground/DFolderM.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"

#include <cmath>
#include <string>
#include <vector>

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<DFolderM>("DFolderM");
}

// A lookup may register the folder before its creation hook has run; the transform is valid from then on.
void DFolderM::initedSton() {
    s_tra = transform();
}

void DFolderM::readySton() {
    GameObject* folder = gameObject();
    std::vector<GameObject*> children;
    // Collected first, so the loops below do not walk the folder's own child list while changing
    // it.
    for (int i = 0; i < folder->ChildCount(); ++i) children.push_back(folder->Child(i));
    for (GameObject* c : children) c->SetActive(false);
    for (GameObject* c : children) World::Destroy(c);
    s_tra = transform();

    // SubPos and AddPos use the constant offset and not this transform, so a misplaced folder
    // would put content out of step with them; it is only logged, not moved.
    glm::vec3 p = transform()->Position();
    if (std::abs(p.x - SC_SPC_OFFSET_X) > 1e-4f || std::abs(p.y) > 1e-4f || std::abs(p.z) > 1e-4f)
        Log::Error("DFolderM on '" + folder->name + "' sits at (" + std::to_string(p.x) + ", " +
                   std::to_string(p.y) + ", " + std::to_string(p.z) +
                   "); level content expects the folder at (2, 0, 0)");
}

void DFolderM::releaseSton() {
    s_tra = nullptr;
}
