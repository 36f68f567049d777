#include "game/services/AnalyticM.h"

namespace {
const bool s_registered = engine::RegisterComponent<AnalyticM>("AnalyticM");
}
