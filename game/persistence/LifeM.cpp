/*
 * Runs the life count, the wait for a free life once none are left, and the button that buys lives
 * with gems. LoseLife on the last life stores the wait and calls ShowNoLifeDialog, which starts
 * the countdown that Update runs until it grants a life. Lives gained elsewhere, such as from
 * RefillLifeWithGem, go through AddLife, and Update then ends the wait and closes the dialog. The
 * count is written to the save data only in the save step, whereas the remaining wait lives there
 * directly.
 */
#include "game/persistence/LifeM.h"

#include "engine/app/Trace.h"
#include "engine/time/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "game/ads/AdIStitialM.h"
#include "game/core/GLevelM.h"
#include "game/core/TwHelper.h"
#include "game/persistence/HoldGem.h"
#include "game/persistence/PrefsM.h"
#include "game/services/AppSettingM.h"
#include "game/services/HapticM.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace engine;

namespace {
const bool s_registered =
    RegisterComponent<LifeM>("LifeM") && RegisterComponent<RefillLifeWithGem>("RefillLifeWithGem");

// The haptic of a life gained.
void hapticLifeGet() {
    HapticM::ImpactUiLight(0.0f);
}
} // namespace

// ---- count ---------------------------------------------------------------------------------------------

void LifeM::SetLifeCnt(int value) {
    // Does not touch the display; LoseLife and AddLife call confirmation themselves, at different
    // moments.
    const int pre = LifeCnt();
    const int cur = std::clamp(value, 0, MAX_LIFE_CNT_99);
    lifeCnt_ = cur ^ key;
    if (cur != pre) Trace::Emit("life", cur);
}

// Returns a reference into the save data, so counting down changes the value that gets saved. The
// fallback member serves only while there is no save data.
float& LifeM::to1UP() {
    PrefsM* p = PrefsM::ST();
    return p && p->Dat ? p->Dat->dvc.To1UP : _to1UPFallback;
}

void LifeM::initedSton() {
    PrefsM* p = PrefsM::ST();
    int saved = p && p->Dat ? p->Dat->dvc.Life : DEFAULT_LIFE_CNT_5;
    if (saved < 0 || saved > MAX_LIFE_CNT_99) {
        std::fprintf(stderr, "dripdale: saved life count %d is outside 0..%d; clamped\n", saved,
                     MAX_LIFE_CNT_99);
        saved = std::clamp(saved, 0, MAX_LIFE_CNT_99);
    }
    // An infinite wait would never count down to zero, so the player would stay without lives.
    if (p && p->Dat && !std::isfinite(p->Dat->dvc.To1UP)) {
        std::fprintf(stderr, "dripdale: saved life wait is not a number; the wait starts again\n");
        p->Dat->dvc.To1UP = 0.0f;
    }
    lifeCnt_ = saved ^ key;
    Trace::Emit("life", saved);
    _isStoppingBallRevive = LifeCnt() == 0;
    PrefsM::AddEvtSaveData(HCallback<>::Make(this, &LifeM::saveStep));
}

void LifeM::releaseSton() {
    // Two ids are in use: the component's for the delayed steps of AddLife, the game object's for
    // the delayed closing of the dialog.
    TwHelper::AllKillByID(InstanceId());
    TwHelper::AllKillByID(gameObject()->InstanceId());
    PrefsM::RemEvtSaveData(HCallback<>::Make(this, &LifeM::saveStep));
}

void LifeM::saveStep() {
    if (PrefsM* p = PrefsM::ST(); p && p->Dat) p->Dat->dvc.Life = LifeCnt();
}

void LifeM::Start() {
    confirmation(false);
}

void LifeM::confirmation(bool anim) {
    HCallbackExtensions::NullSafe(_evtDisplay, anim);
}

void LifeM::showLifeGetLog(const std::string& log) {
    if (log.empty()) return;
    _lastLog = log;
    Trace::Emit("life", "log", log);
    HCallbackExtensions::NullSafe(_evtLog, log);
}

void LifeM::LoseLife(int cnt) {
    if (cnt < 1 || LifeCnt() < 1) return;
    SetLifeCnt(LifeCnt() - cnt);
    // Cancels the delayed steps of an earlier AddLife, including its update of
    // _isStoppingBallRevive, which is why that flag is set directly below.
    TwHelper::AllKillByID(InstanceId());
    confirmation(true);
    _isStoppingBallRevive = LifeCnt() == 0;
    if (LifeCnt() == 0) {
        // Must be stored before the dialog call, because ShowNoLifeDialog grants a life at once
        // when it finds no wait left.
        to1UP() = static_cast<float>(CalcWaitTime());
        ShowNoLifeDialog(true);
    }
}

// The count rises immediately, while display, log and the revive flag follow later. A new grant
// cancels pending steps of the previous one, so a log not yet shown is dropped, but the display
// still catches up because it reads the current count. At the cap nothing happens, not even the
// log.
void LifeM::AddLife(int cnt, float delayGT, const std::string& log) {
    if (cnt <= 0 || LifeCnt() == MAX_LIFE_CNT_99) return;
    SetLifeCnt(LifeCnt() + cnt);
    const int id = InstanceId();
    TwHelper::AllKillByID(id);
    // The component may be gone when the delayed step runs, so each step tests the reference
    // first.
    Ref<LifeM> self = this;
    TwHelper::DelayActRT(id, delayGT, [self, log] {
        if (!self) return;
        self->confirmation(true);
        self->showLifeGetLog(log);
    });
    // Comes 1.2 after the display step's delay, so 0.5 gives 1.7, and reads the count at that
    // moment, as it may have changed again.
    TwHelper::DelayActGT(id, std::max(0.0f, delayGT) + 1.2f, [self] {
        if (self) self->_isStoppingBallRevive = self->LifeCnt() == 0;
    });
}

void LifeM::WelcomeBackBonus(int min, bool isLaunch) {
    AppSettingM* s = AppSettingM::ST();
    const int span = s ? s->Dat.Life.BonusSpan : 0;
    // One life per full span away, never past the default count: with a span of 60, 150 minutes
    // earn 2, but a player holding 4 gets 1. The test on span also prevents a division by zero.
    int n = span > 0 && min > 0 ? min / span : 0;
    n = std::min(n, DEFAULT_LIFE_CNT_5 - LifeCnt());
    if (n <= 0) return;
    AddLife(n, isLaunch ? 2.5f : 0.5f, LogText("Log.Life.Bonus", n));
}

// ---- the wait ------------------------------------------------------------------------------------------

int LifeM::CalcWaitTime(int unlockMin, int unlockMax, int waitMin, int waitMax, int unlocked) {
    // Settings with no span between the two unlock counts give the longest wait from unlockMax on.
    float t =
        unlockMax > unlockMin
            ? std::clamp(static_cast<float>(unlocked - unlockMin) / static_cast<float>(unlockMax - unlockMin),
                         0.0f, 1.0f)
            : (unlocked >= unlockMax ? 1.0f : 0.0f);
    // Interpolates linearly and rounds halves up. With unlocks 10 to 30, waits 60 to 301 and 20
    // unlocked, t is 0.5 and 180.5 becomes 181.
    return static_cast<int>(
        std::floor(static_cast<float>(waitMin) + static_cast<float>(waitMax - waitMin) * t + 0.5f));
}

int LifeM::CalcWaitTime() {
    AppSettingM* s = AppSettingM::ST();
    GLevelM* g = GLevelM::ST();
    // Without settings the wait is 0, which ShowNoLifeDialog answers with an immediate life.
    if (!s) return 0;
    const auto& n = s->Dat.NoLife;
    return CalcWaitTime(n.UnlockMin, n.UnlockMax, n.WaitMin, n.WaitMax, g ? g->UnlockedCnt() : 0);
}

void LifeM::ShowNoLifeDialog(bool special) {
    if (LifeCnt() > 0) return;
    if (to1UP() <= 0.0f) {
        AddLife(1, 0.5f, "");
        hapticLifeGet();
        return;
    }
    // Keeps a repeated call from raising the show event again and resetting _waitTime during a
    // wait.
    if (_isCounting) return;
    // The full length, used only as the base for WaitProgress; the time left may be shorter when a
    // saved wait resumes. At least 1, so that progress can be computed.
    _waitTime = static_cast<float>(std::max(1, CalcWaitTime()));
    _isCounting = true;
    Trace::Emit("life", "wait", to1UP());
    Trace::Emit("nolife", "show", special);
    HCallbackExtensions::NullSafe(_evtDialogShow, special);
}

float LifeM::WaitProgress() const {
    // The cast is needed because to1UP hands out a writable reference; this method only reads it.
    // With a full wait of 120 and 30 left, the result is 0.75.
    const float left = const_cast<LifeM*>(this)->to1UP();
    return _waitTime > 0.0f ? std::clamp(1.0f - left / _waitTime, 0.0f, 1.0f) : 0.0f;
}

void LifeM::closeDialog() {
    Trace::Emit("nolife", "close");
    HCallbackExtensions::NullSafe(_evtDialogClose);
}

void LifeM::Update() {
    // Time left from an earlier session stands still here until ShowNoLifeDialog starts the
    // countdown.
    if (!_isCounting) return;
    if (LifeCnt() > 0) {
        // A life came back by another route.
        _isCounting = false;
        closeDialog();
        return;
    }
    float& left = to1UP();
    left -= Time::DeltaTime();
    if (left > 0.0f) return;
    // Cleared before the grant; otherwise the next frame would see a life, take the branch above
    // and close the dialog ahead of its delay.
    _isCounting = false;
    if (LifeCnt() == 0) {
        AddLife(1, 0.7f, "");
        hapticLifeGet();
    }
    // The dialog's own fade-out: not cancelled by later grants.
    Ref<LifeM> self = this;
    TwHelper::DelayActRT(gameObject()->InstanceId(), 0.2f, [self] {
        if (self) self->closeDialog();
    });
}

std::string LifeM::LogText(const std::string& key, int n) {
    // The English texts of the life log; the localisation table takes their place when it is loaded.
    const char* fmt = "+%d";
    if (key == "Log.Life.Bonus")
        fmt = n == 1 ? "Welcome back! +%d life" : "Welcome back! +%d lives";
    else if (key == "Log.Life.WithGem")
        fmt = "+%d lives for gems";
    else if (key == "Log.Life.AdReward")
        fmt = n == 1 ? "+%d life, thanks for watching" : "+%d lives, thanks for watching";
    char buf[96];
    std::snprintf(buf, sizeof buf, fmt, n);
    return buf;
}

// ---- refill with gems ----------------------------------------------------------------------------------

void RefillLifeWithGem::OnCreate() {
    _cg = gameObject()->GetComponent<CanvasGroup>();
}

// Evaluated only on enabling, so gems gained or spent while the button is visible do not change
// its look; OnBtnPressed checks the price again.
void RefillLifeWithGem::OnEnable() {
    AppSettingM* s = AppSettingM::ST();
    HoldGem* w = HoldGem::ST();
    const bool can = s && w && w->HoldGemCnt() >= s->Dat.NoLife.NeedGemCnt;
    if (CanvasGroup* cg = _cg.Get()) {
        cg->alpha = can ? 1.0f : 0.4f;
        cg->interactable = can;
        cg->blocksRaycasts = can;
    }
}

void RefillLifeWithGem::OnBtnPressed() {
    AppSettingM* s = AppSettingM::ST();
    HoldGem* w = HoldGem::ST();
    LifeM* life = LifeM::ST();
    if (!s || !w || !life) return;
    const int price = s->Dat.NoLife.NeedGemCnt;
    if (w->HoldGemCnt() < price) return;
    w->UseGem(price, 1.0f);
    // Adds five lives on top of what is held, up to the cap. The count is then above 0, so a
    // running wait ends in LifeM's next Update.
    life->AddLife(LifeM::DEFAULT_LIFE_CNT_5, 0.1f,
                  LifeM::LogText("Log.Life.WithGem", LifeM::DEFAULT_LIFE_CNT_5));
    hapticLifeGet();
    AdIStitialM* ad = AdIStitialM::ST();
    if (s->Dat.Ads.IsShowAtRefillByGem == 1 && ad && ad->CanUseAd())
        TwHelper::DelayActGT(InstanceId(), 1.1f, [] {
            // Looked up again because the manager may have gone during the delay.
            if (AdIStitialM* a = AdIStitialM::ST()) a->RequestIStitialAd();
        });
}
