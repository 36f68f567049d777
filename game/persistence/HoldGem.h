#pragma once
// The gem wallet: how many gems the player holds, the game's one currency. Loaded from the save data when
// the manager registers (a new player starts with the settings' default count), written back on every save.
// The count is kept masked in memory; storage holds the plain number. Every change raises the change event
// (new, previous) and is traced as `wallet <count>`; the gem counter display follows through the display
// event (count, speed: 0 at once, a positive factor counts over a time proportional to it).

#include "game/core/HCallback.h"
#include "game/core/StonBase.h"

#include <cstdint>

class HoldGem : public StonComponent<HoldGem> {
public:
    static constexpr int MAX_CNT = 999999999;
    static constexpr int32_t KEY = 0x5A3C96E1;

    int HoldGemCnt() const { return hgc_ ^ KEY; }
    // Clamped to 0 .. MAX_CNT; a changed count raises the change event.
    void SetHoldGemCnt(int value);

    // Adds cnt (clamped) and moves the display to the new count with speed counterSpd.
    void Add(int cnt, float counterSpd);
    // Takes cnt (the clamp stops at 0); the display moves only when the count changed.
    void UseGem(int cnt, float counterSpd);
    // The gem part of the welcome-back bonus: more than the settings' span away tops the wallet up.
    void WelcomeBackBonus(int min, bool isLaunch);

    using CntEvt = HCallback<int, int>;
    void AddEvtCntChanged(const CntEvt::Entry& cb) { _evtCntChanged.AddUnique(cb); }
    void RemEvtCntChanged(const CntEvt::Entry& cb) { _evtCntChanged.Remove(cb); }
    // The display seam: (count to show, speed).
    using DispEvt = HCallback<int, float>;
    void AddEvtDisplay(const DispEvt::Entry& cb) { _evtDisplay.AddUnique(cb); }
    void RemEvtDisplay(const DispEvt::Entry& cb) { _evtDisplay.Remove(cb); }

    static void Reflect(engine::TypeBuilder<HoldGem>&) {}

protected:
    void initedSton() override;
    void readySton() override {}
    void releaseSton() override;

private:
    void load();
    void saveStep();
    void display(float speed);

    int32_t hgc_ = 0 ^ KEY;
    CntEvt _evtCntChanged = CntEvt::WithEmptyEntry();
    DispEvt _evtDisplay = DispEvt::WithEmptyEntry();
};
