/*
 * Registers the AdIStitialM component type by name during static initialization.
 */
#include "game/ads/AdIStitialM.h"

namespace {
const bool s_registered = engine::RegisterComponent<AdIStitialM>("AdIStitialM");
}
