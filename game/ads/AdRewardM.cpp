/*
 * Registers the AdRewardM component type by name during static initialization.
 */
#include "game/ads/AdRewardM.h"

namespace {
const bool s_registered = engine::RegisterComponent<AdRewardM>("AdRewardM");
}
