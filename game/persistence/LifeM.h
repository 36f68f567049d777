#pragma once
// The player's lives. This first form never runs out: a ball may always appear, and lost lives are only
// counted (the count, the timed refill and the screens come with the lives system).

#include "game/core/StonBase.h"

class LifeM : public StonComponent<LifeM> {
public:
    static constexpr int MAX_LIFE = 5;

    bool CanAppearBall() const { return _canAppearBall; }
    int LifeCnt() const { return MAX_LIFE; }
    void LoseLife(int n) { _lostCnt += n; }
    // Lives lost since start (tests).
    int LostCnt() const { return _lostCnt; }
    // Holds the ball back (tests of the wait for a life).
    void SetCanAppearBall(bool can) { _canAppearBall = can; }

    static void Reflect(engine::TypeBuilder<LifeM>&) {}

protected:
    void initedSton() override {}
    void readySton() override {}
    void releaseSton() override {}

private:
    bool _canAppearBall = true;
    int _lostCnt = 0;
};
