#pragma once
// Analytics of the player's progress. No analytics service is connected in this build: every event is
// counted and dropped (the reporting comes with the analytics service).

#include "game/core/StonBase.h"

class AnalyticM : public StonComponent<AnalyticM> {
public:
    void LvLoad(int lvIdx) { (void)lvIdx, ++lvLoadCnt; }
    void LvStart() { ++lvStartCnt; }
    void LvGoal() { ++lvGoalCnt; }
    void LvLastGoal() { ++lvLastGoalCnt; }
    // Where the ball died (game space) and how long it had lived, seconds.
    void Dead(float posX, float posZ, float lifeTime) { (void)posX, (void)posZ, (void)lifeTime, ++deadCnt; }

    // Events sent since start.
    int lvLoadCnt = 0, lvStartCnt = 0, lvGoalCnt = 0, lvLastGoalCnt = 0, deadCnt = 0;

    static void Reflect(engine::TypeBuilder<AnalyticM>&) {}

protected:
    void initedSton() override {}
    void readySton() override {}
    void releaseSton() override {}
};
