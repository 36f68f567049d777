#include "game/rendering/MenuBGTexMaker.h"

namespace {
const bool s_registered = engine::RegisterComponent<MenuBGTexMaker>("MenuBGTexMaker");
}
