#pragma once
// Switches between the dense and the coarse ground mesh for the drawing quality.

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "game/core/StonBase.h"

class GndMeshSelector : public StonComponent<GndMeshSelector> {
public:
    engine::Ref<engine::GameObject> MeshHQ; // the dense ground mesh
    engine::Ref<engine::GameObject> MeshLQ; // the coarse one

    void SetMeshHQ(bool value);

    static void Reflect(engine::TypeBuilder<GndMeshSelector>& b) {
        b.Field("MeshHQ", &GndMeshSelector::MeshHQ);
        b.Field("MeshLQ", &GndMeshSelector::MeshLQ);
    }

protected:
    void initedSton() override {}
    void readySton() override {}
    void releaseSton() override {}
};
