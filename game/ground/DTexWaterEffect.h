#pragma once
// The flush water effect that melts a cleared level's ground. Its simulation comes with the level flow; until
// then it is never running, and the height chain writes the ground texture straight from its blurs.

#include "game/core/StonBase.h"

#include <memory>
#include <string>

namespace engine {
class RenderTarget;
}

class DTexWaterEffect : public StonComponent<DTexWaterEffect> {
public:
    // Whether the effect is running and takes over the last stage of the height chain.
    bool EffectEnabled() const { return _effectEnabled; }
    // Writes the melted ground into the target named destName from the blurred src.
    void MergeEffect(const std::shared_ptr<engine::RenderTarget>& src, const std::string& destName);

protected:
    void initedSton() override {}
    void readySton() override {}
    void releaseSton() override {}

private:
    bool _effectEnabled = false;
};
