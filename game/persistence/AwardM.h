#pragma once
// The level awards (gems and stars). This first form only counts the stars that reached the goal; the
// bookkeeping of gems and stars comes with the gems.

#include "game/core/StonBase.h"

class AwardM : public StonComponent<AwardM> {
public:
    void StarHitGoal() { ++_starHitCnt; }
    // All of the level's stars have reached the goal.
    bool IsCompStar() const { return false; }
    int StarHitCount() const { return _starHitCnt; }

    static void Reflect(engine::TypeBuilder<AwardM>&) {}

protected:
    void initedSton() override {}
    void readySton() override {}
    void releaseSton() override {}

private:
    int _starHitCnt = 0;
};
