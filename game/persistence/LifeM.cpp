#include "game/persistence/LifeM.h"

namespace {
const bool s_registered = engine::RegisterComponent<LifeM>("LifeM");
}
