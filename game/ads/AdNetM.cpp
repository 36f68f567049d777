/*
 * Registers the AdNetM component type by name during static initialization.
 */
#include "game/ads/AdNetM.h"

namespace {
const bool s_registered = engine::RegisterComponent<AdNetM>("AdNetM");
}
