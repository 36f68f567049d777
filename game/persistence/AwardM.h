#pragma once
// The award of the level being played: gems the ball touched, stars that reached the goal (the gems
// awarded so far), deaths since the level was made. At the goal the award is paid into the wallet and the
// level's record in the save data gets its marks: cleared without dying (ND) and all gems collected (AG).
// A death keeps what was earned; only making the stage again discards an unpaid award. Counters are kept
// masked in memory. The goal is traced as `award <level index> <gems> <crowns>`, crowns those the level's
// record holds: cleared, no death, all gems.

#include "game/core/GmStateM.h"
#include "game/core/HCallback.h"
#include "game/core/StonBase.h"

#include <cstdint>
#include <string>

class AwardM : public StonComponent<AwardM> {
public:
    static constexpr int FLAG_YES = 1;
    static constexpr int32_t keyH = 0x2B71D4C3;
    static constexpr int32_t keyA = 0x7E0A5F19;

    // Once per gem the ball touches, before the gem releases its star.
    void GemHitBall();
    // Once per star that reaches the goal item, before the item reacts.
    void StarHitGoal();

    int hitGemCnt() const { return gemHitCnt_ ^ keyH; }
    int AddGemCnt() const { return gemAddCnt_ ^ keyA; }
    int GenStrCnt() const { return _genStrCnt; }
    int DeadCnt() const { return _deadCnt; }
    bool IsCompGem() const { return _isCompGem; }
    // Every gem touched and every released star arrived.
    bool IsCompStar() const { return _isCompStr; }

    // The level's record says cleared without dying / with all gems.
    static bool IsNotDead(const std::string& lvID);
    static bool IsAllGems(const std::string& lvID);

    // The added-gems counter display seam: (AddGemCnt, speed).
    using DispEvt = HCallback<int, float>;
    void AddEvtAddCntDisplay(const DispEvt::Entry& cb) { _evtDisplay.AddUnique(cb); }
    void RemEvtAddCntDisplay(const DispEvt::Entry& cb) { _evtDisplay.Remove(cb); }

    static void Reflect(engine::TypeBuilder<AwardM>&) {}

protected:
    void initedSton() override;
    void readySton() override {}
    void releaseSton() override;

private:
    void onStateLate(GmState cur, GmState pre);
    void setHitGemCnt(int v) { gemHitCnt_ = v ^ keyH; }
    void setAddGemCnt(int v) { gemAddCnt_ = v ^ keyA; }
    void updateAddCnt(float speed);

    int32_t gemHitCnt_ = 0 ^ keyH;
    int32_t gemAddCnt_ = 0 ^ keyA;
    int _deadCnt = 0;
    std::string _lvID;
    int _genStrCnt = 0;
    bool _isCompGem = false;
    bool _isCompStr = false;
    DispEvt _evtDisplay = DispEvt::WithEmptyEntry();
};
