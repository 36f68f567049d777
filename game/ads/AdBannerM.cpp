/*
 * Registers the AdBannerM component type by name during static initialization.
 */
#include "game/ads/AdBannerM.h"

namespace {
const bool s_registered = engine::RegisterComponent<AdBannerM>("AdBannerM");
}
