/*
 * Keeps the gem count between loading and saving. Add and UseGem go through SetHoldGemCnt, which
 * clamps, stores, traces and raises the change event, and then they drive the display separately.
 * Loading happens once at registration and reads PrefsM, GLevelM and AppSettingM, each of which
 * may be absent.
 */
#include "game/persistence/HoldGem.h"

#include "engine/app/Trace.h"
#include "game/core/GLevelM.h"
#include "game/persistence/PrefsM.h"
#include "game/services/AppSettingM.h"

#include <algorithm>
#include <cstdio>

namespace {
const bool s_registered = engine::RegisterComponent<HoldGem>("HoldGem");
}

void HoldGem::SetHoldGemCnt(int value) {
    const int pre = HoldGemCnt();
    const int cur = std::clamp(value, 0, MAX_CNT);
    // Stored before the event is raised, so listeners that ask for the count get the new one.
    hgc_ = cur ^ KEY;
    if (cur == pre) return;
    engine::Trace::Emit("wallet", cur);
    HCallbackExtensions::NullSafe(_evtCntChanged, cur, pre);
}

void HoldGem::Add(int cnt, float counterSpd) {
    // Summed in 64 bits so that a large award cannot wrap past the cap.
    const long long sum = static_cast<long long>(HoldGemCnt()) + cnt;
    SetHoldGemCnt(static_cast<int>(std::clamp<long long>(sum, 0, MAX_CNT)));
    display(counterSpd);
}

// Does not refuse a price above the count but empties the wallet, so callers check affordability
// first, as RefillLifeWithGem does.
void HoldGem::UseGem(int cnt, float counterSpd) {
    const int pre = HoldGemCnt();
    const long long rest = static_cast<long long>(pre) - cnt;
    SetHoldGemCnt(static_cast<int>(std::clamp<long long>(rest, 0, MAX_CNT)));
    if (HoldGemCnt() != pre) display(counterSpd);
}

void HoldGem::WelcomeBackBonus(int min, bool) {
    AppSettingM* s = AppSettingM::ST();
    if (!s || min <= s->Dat.Gem.BonusSapn) return;
    // Fills up to BonusCnt instead of adding it: with a BonusCnt of 50, a player holding 30 gets
    // 20 and one holding 60 gets nothing.
    const int lack = s->Dat.Gem.BonusCnt - HoldGemCnt();
    if (lack > 0) Add(lack, 1.0f);
}

void HoldGem::display(float speed) {
    HCallbackExtensions::NullSafe(_evtDisplay, HoldGemCnt(), speed);
}

void HoldGem::initedSton() {
    load();
    PrefsM::AddEvtSaveData(HCallback<>::Make(this, &HoldGem::saveStep));
}

void HoldGem::releaseSton() {
    PrefsM::RemEvtSaveData(HCallback<>::Make(this, &HoldGem::saveStep));
}

void HoldGem::load() {
    PrefsM* prefs = PrefsM::ST();
    int saved = prefs && prefs->Dat ? prefs->Dat->dvc.GemCnt : 0;
    if (saved < 0 || saved > MAX_CNT) {
        // A broken or edited save: keep what can be kept and say so.
        std::fprintf(stderr, "dripdale: saved gem count %d is outside 0..%d; clamped\n", saved, MAX_CNT);
        saved = std::clamp(saved, 0, MAX_CNT);
    }
    // Written directly, so loading raises no change event; the trace and the display call below
    // announce the count.
    hgc_ = saved ^ KEY;
    // An empty wallet alone does not mean a new player, since gems can be spent; at most one
    // unlocked level is required as well.
    if (saved == 0) {
        GLevelM* lv = GLevelM::ST();
        AppSettingM* s = AppSettingM::ST();
        if ((!lv || lv->UnlockedCnt() <= 1) && s && s->Dat.Gem.DefCnt > 0)
            hgc_ = std::clamp(s->Dat.Gem.DefCnt, 0, MAX_CNT) ^ KEY;
    }
    engine::Trace::Emit("wallet", HoldGemCnt());
    display(0.0f);
}

void HoldGem::saveStep() {
    if (PrefsM* prefs = PrefsM::ST(); prefs && prefs->Dat) prefs->Dat->dvc.GemCnt = HoldGemCnt();
}
