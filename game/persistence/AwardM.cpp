/*
 * Turns what happens during a level into a payout and marks on its record. GemHitBall and
 * StarHitGoal feed the counters, and a late listener on the game state resets them at MakingStage,
 * counts deaths and pays at Goal. Dead and Goal count only while the current level is still the
 * one noted at MakingStage. Payment goes to HoldGem, marks go into the save data held by PrefsM.
 */
#include "game/persistence/AwardM.h"

#include "engine/app/Trace.h"
#include "game/core/GLevelM.h"
#include "game/core/LevelM.h"
#include "game/persistence/HoldGem.h"
#include "game/persistence/PrefsM.h"

namespace {
const bool s_registered = engine::RegisterComponent<AwardM>("AwardM");

// Looks up without inserting, so asking about a level that was not started leaves the save data
// unchanged and gives null.
LvData* record(const std::string& lvID) {
    PrefsM* p = PrefsM::ST();
    if (!p || !p->Dat) return nullptr;
    auto& dic = p->Dat->cmn.LvDic;
    auto it = dic.find(lvID);
    return it == dic.end() ? nullptr : &it->second;
}

std::string curLvID() {
    GLevelM* g = GLevelM::ST();
    return g ? g->CurLvID() : std::string();
}
} // namespace

void AwardM::initedSton() {
    GmStateM::AddEventStateChangedLate(GmStateM::Evt::Make(this, &AwardM::onStateLate));
    updateAddCnt(0.0f);
}

void AwardM::releaseSton() {
    GmStateM::RemEventStateChangedLate(GmStateM::Evt::Make(this, &AwardM::onStateLate));
}

void AwardM::updateAddCnt(float speed) {
    HCallbackExtensions::NullSafe(_evtDisplay, AddGemCnt(), speed);
}

void AwardM::onStateLate(GmState cur, GmState) {
    switch (cur) {
    case GmState::MakingStage:
        _lvID = curLvID();
        setHitGemCnt(0);
        setAddGemCnt(0);
        _deadCnt = 0;
        _genStrCnt = 0;
        _isCompGem = false;
        _isCompStr = false;
        updateAddCnt(0.5f);
        break;
    case GmState::Dead:
        if (_lvID == curLvID()) ++_deadCnt;
        break;
    case GmState::Goal: {
        if (_lvID != curLvID()) break;
        LvData* rec = record(_lvID);
        if (!rec) {
            // Starting a level makes its record; a level without one still pays and keeps its marks.
            PrefsM* p = PrefsM::ST();
            GLevelM* g = GLevelM::ST();
            if (p && p->Dat)
                rec =
                    &p->Dat->cmn.LvDic.try_emplace(_lvID, LvData(_lvID, g ? g->CurLvIdx() : 0)).first->second;
        }
        // Marks are only set here, not cleared: after an earlier deathless clear, a run with one
        // death and all gems still traces 1 + 1 + 1 = 3 crowns.
        if (rec && _deadCnt == 0) rec->ND = FLAG_YES;
        if (rec && _isCompGem) rec->AG = FLAG_YES;
        const int gems = AddGemCnt();
        if (HoldGem* w = HoldGem::ST()) w->Add(gems, 1.0f);
        // The level's crowns as its record now holds them: cleared (this goal), no death, all gems.
        const int crowns = 1 + (rec && rec->ND == FLAG_YES ? 1 : 0) + (rec && rec->AG == FLAG_YES ? 1 : 0);
        GLevelM* g = GLevelM::ST();
        engine::Trace::Emit("award", g ? g->CurLvIdx() : -1, gems, crowns);
        // Zeroed once paid, so a second Goal without a new stage adds 0 gems.
        setHitGemCnt(0);
        setAddGemCnt(0);
        updateAddCnt(1.0f);
        break;
    }
    default:
        break;
    }
}

// The flag is set on the touch that makes the count equal the level's GemCnt: with 10 gems, the
// tenth call.
void AwardM::GemHitBall() {
    setHitGemCnt(hitGemCnt() + 1);
    ++_genStrCnt;
    GLevelM* g = GLevelM::ST();
    LevelM* lv = g ? g->CurLvMger() : nullptr;
    if (lv && lv->GemCnt == hitGemCnt()) _isCompGem = true;
}

void AwardM::StarHitGoal() {
    setAddGemCnt(AddGemCnt() + 1);
    // Equal counts are not enough: 3 stars arrived of 3 released also match midway through a level
    // of 10 gems, hence the check on _isCompGem.
    if (_isCompGem && AddGemCnt() == _genStrCnt) _isCompStr = true;
    updateAddCnt(1.0f);
}

bool AwardM::IsNotDead(const std::string& lvID) {
    const LvData* r = record(lvID);
    return r && r->ND == 1;
}

bool AwardM::IsAllGems(const std::string& lvID) {
    const LvData* r = record(lvID);
    return r && r->AG == 1;
}
