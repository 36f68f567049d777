/*
 * On start, hands the assigned look to GndMatcapM, and does nothing if either one is missing.
 */
#include "game/ground/DefaultGndLook.h"

#include "game/ground/GndMatcapM.h"
#include "game/ground/MatcapSetting.h"

namespace {
const bool s_registered = engine::RegisterComponent<DefaultGndLook>("DefaultGndLook");
}

void DefaultGndLook::Start() {
    GndMatcapM* m = GndMatcapM::ST();
    if (m && Look) m->SetMatCap(*Look);
}
