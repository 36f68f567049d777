#include "game/rendering/QualityM.h"

#include "engine/gfx/Capabilities.h"
#include "game/ground/GndMeshSelector.h"

namespace {
const bool s_registered = engine::RegisterComponent<QualityM>("QualityM");
}

void QualityM::readySton() {
    if (!engine::Capabilities::IsSoftwareRenderer()) return;
    if (GndMeshSelector* m = GndMeshSelector::ST()) m->SetMeshHQ(false);
}
