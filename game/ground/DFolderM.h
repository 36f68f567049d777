#pragma once
// The level folder: the scene object under which each level's content (sculpt objects, markers, gimmicks,
// overlay effects) is created. It sits at world (2, 0, 0), so its children's local coordinates are game
// space and their world positions are sculpt space, game space moved 2 units along +x.

#include "engine/core/Transform.h"
#include "game/core/StonBase.h"

#include <glm/glm.hpp>

class DFolderM : public StonComponent<DFolderM> {
public:
    // Game x of a sculpt-space point is its x minus this.
    static constexpr float SC_SPC_OFFSET_X = 2.0f;

    // The level folder's transform; null until a folder has been set up.
    static engine::Transform* Tra() { return s_tra.Get(); }

    // Sculpt space to game space: (x - 2, y, z).
    static glm::vec3 SubPos(glm::vec3 pos) { return {pos.x - SC_SPC_OFFSET_X, pos.y, pos.z}; }
    // Game space to sculpt space: (x + 2, y, z).
    static glm::vec3 AddPos(glm::vec3 pos) { return {pos.x + SC_SPC_OFFSET_X, pos.y, pos.z}; }

protected:
    void initedSton() override;
    // The folder starts empty: every child is deactivated, then destroyed at the end of the frame.
    void readySton() override;
    void releaseSton() override;

private:
    static inline engine::Ref<engine::Transform> s_tra;
};
