#include "game/persistence/AwardM.h"

namespace {
const bool s_registered = engine::RegisterComponent<AwardM>("AwardM");
}
