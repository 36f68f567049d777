#include "game/ground/DTexWaterEffect.h"

namespace {
const bool s_registered = engine::RegisterComponent<DTexWaterEffect>("DTexWaterEffect");
}

void DTexWaterEffect::MergeEffect(const std::shared_ptr<engine::RenderTarget>&, const std::string&) {}
