#pragma once
// Rewarded ads. Stand-in: no ad network is linked in this build, so start-up has nothing to do.
// Layering: game/ads builds on game/core and game/services.

#include "game/core/StonBase.h"

class AdRewardM : public StonComponent<AdRewardM> {
public:
    // Called once by the loading screen, after the main scene has started loading.
    void Init() {}

    static void Reflect(engine::TypeBuilder<AdRewardM>&) {}

protected:
    void initedSton() override {}
    void readySton() override {}
    void releaseSton() override {}
};
