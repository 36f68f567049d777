/*
 * Registers GlobalM and MainCamM with the engine under those names.
 */
#include "game/core/GlobalM.h"

#include "game/core/MainCamM.h"

namespace {
const bool s_registered =
    engine::RegisterComponent<GlobalM>("GlobalM") && engine::RegisterComponent<MainCamM>("MainCamM");
}
