/*
 * Registers the component by name; its behaviour is all inline.
 */
#include "game/ground/HMapReader_iOS.h"

#include "engine/core/Reflect.h"

namespace {
const bool s_registered = engine::RegisterComponent<HMapReader_iOS>("HMapReader_iOS");
}
