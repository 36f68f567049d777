/*
 * Drives one level from set-up to the load of the next, as a chain in which each step sets the
 * game state and hands the following step over as a callback, delay or routine. Start runs
 * levelStart, which leads through the stage delay and the optional goal item to the ball's
 * appearance and play. A death loops back to ballAppear, and a hit on the goal item leads through
 * its dive and the water flush to the catalogue's next level. The managers are looked up at each
 * use and skipped when absent. ForceEndLevelAndLoadNext leaves the chain at any point.
 */
#include "game/core/LevelM.h"

#include "engine/app/Trace.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/tween/Tween.h"
#include "game/ads/AdIStitialM.h"
#include "game/core/EffectLoaderM.h"
#include "game/core/GLevelM.h"
#include "game/core/GmStateM.h"
#include "game/core/Markers.h"
#include "game/core/TwHelper.h"
#include "game/gameplay/CamFocusM.h"
#include "game/gameplay/ItemGoalCtrler.h"
#include "game/gameplay/PThumbM.h"
#include "game/gameplay/PlayerBallM.h"
#include "game/ground/DTexWaterEffect.h"
#include "game/ground/GenDTex.h"
#include "game/ground/GndMatcapM.h"
#include "game/ground/HMapReaderM.h"
#include "game/ground/MatcapSetting.h"
#include "game/persistence/LifeM.h"
#include "game/persistence/PrefsM.h"
#include "game/rendering/CamBG.h"
#include "game/scripting/Phase.h"
#include "game/scripting/Switch.h"
#include "game/services/AnalyticM.h"
#include "game/services/AppSettingM.h"
#include "game/services/SoundM.h"

#include <algorithm>

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<LevelM>("LevelM");

// Without a camera focus manager the request is dropped and the level carries on.
void focus(IFocus* target, float dur) {
    if (CamFocusM* c = CamFocusM::ST()) c->SetFocus(target, dur);
}
} // namespace

void LevelM::Reflect(TypeBuilder<LevelM>& b) {
    b.Field("Description", &LevelM::Description);
    b.Field("_guid", &LevelM::_guid);
    b.Field("GemCnt", &LevelM::GemCnt);
    b.Field("markerFocusPoint", &LevelM::markerFocusPoint);
    b.Field("markerGoalItem", &LevelM::markerGoalItem);
    b.Field("markerPlayerBall", &LevelM::markerPlayerBall);
    b.Field("TplGoalItem", &LevelM::TplGoalItem);
    b.Field("TimeDuringMakeLevel", &LevelM::TimeDuringMakeLevel);
    b.Field("GroundHeight", &LevelM::GroundHeight);
    b.Field("GroundMeltness", &LevelM::GroundMeltness);
    b.Field("GndFriction", &LevelM::GndFriction);
    b.Field("GroundTexSetting", &LevelM::GroundTexSetting);
    b.Field("BGColor", &LevelM::BGColor);
}

// Values outside 0..1 are clamped first: 0.5 gives 0.041, while 3 gives 0.082 and -1 gives 0.
float LevelM::FrictionFor(float gndFriction) {
    return 0.082f * std::clamp(gndFriction, 0.0f, 1.0f);
}

void LevelM::Start() {
    StartRoutine(levelStart());
}

void LevelM::OnDestroy() {
    // Cancels what was scheduled under this id: the stage delay, the ad delay and the blur tween.
    TwHelper::AllKillByID(InstanceId());
}

Routine LevelM::levelStart() {
    GmStateM::SetState(GmState::MakingLevel);
    _ballM = PlayerBallM::ST();
    if (PlayerBallM* ball = _ballM.Get()) ball->SetRefMarker(markerPlayerBall.Get());
    // The flag is read before the next line clears it, so the first level gets a 2 second move and
    // later ones 1 second.
    focus(markerFocusPoint.Get(), s_isFirstLv ? 2.0f : 1.0f);
    s_isFirstLv = false;
    if (CamBG* bg = CamBG::ST(); bg && BGColor) bg->SetColor(*BGColor);
    if (GndMatcapM* m = GndMatcapM::ST(); m && GroundTexSetting) m->SetMatCap(*GroundTexSetting);
    if (GenDTex* gen = GenDTex::ST()) gen->BlurSpread = GroundMeltness;
    float f = FrictionFor(GndFriction);
    // The material is shared, so a level's friction stays in force until another level start
    // overwrites it.
    PhysicsMaterial::Shared().dynamicFriction = f;
    PhysicsMaterial::Shared().staticFriction = f;
    // While the flag is false the level stays in MakingLevel with its look and friction already
    // applied. The stage begins to form only once the flag turns true.
    if (!s_CanMakeStage) co_await WaitUntil([] { return s_CanMakeStage; });
    makeStage();
}

void LevelM::makeStage() {
    GmStateM::SetState(GmState::MakingStage);
    // Runs endedMakingStage after TimeDuringMakeLevel seconds. The Ref makes the callback do
    // nothing if the level has gone by then.
    TwHelper::DelayActGT(InstanceId(), TimeDuringMakeLevel, [self = Ref<LevelM>(this)] {
        if (self) self->endedMakingStage();
    });
}

void LevelM::endedMakingStage() {
    // Without a goal marker the MakingItem state is skipped and the ball comes next.
    if (markerGoalItem)
        appearItem();
    else
        StartRoutine(ballAppear());
}

void LevelM::appearItem() {
    GmStateM::SetState(GmState::MakingItem);
    EffectLoaderM* fx = EffectLoaderM::ST();
    Transform* t = fx ? fx->MakeObj(TplGoalItem) : nullptr;
    ItemGoalCtrler* item = t ? t->gameObject()->GetComponent<ItemGoalCtrler>() : nullptr;
    // Stored even when null, so GoalItem() and OnHitItemWithBall see that there is no item.
    _goalItemC = item;
    if (!item) {
        // A level whose goal template cannot be built still lets the ball in; it simply has no goal.
        StartRoutine(ballAppear());
        return;
    }
    // The first callback lets the ball in once the item has appeared; the second runs when the
    // ball hits it. The first is a lambda because ballAppear returns a Routine that must be passed
    // to StartRoutine, and the 0 is the key that identifies that entry.
    item->StartAppear(HCallback<>(HCallback<>::Make(this, 0, [this] { StartRoutine(ballAppear()); })),
                      HCallback<>(HCallback<>::Make(this, &LevelM::OnHitItemWithBall)), markerGoalItem.Get());
    focus(item, 0.35f);
    if (AnalyticM* a = AnalyticM::ST()) a->LvStart();
}

// Shared by the first appearance and by each return after a death, so the life check applies to
// both.
Routine LevelM::ballAppear() {
    GmStateM::SetState(GmState::MakingBall);
    LifeM* life = LifeM::ST();
    if (life && !life->CanAppearBall()) {
        focus(markerFocusPoint.Get(), 3.0f);
        // The no-life dialog takes over: it grants a life at once when the wait is over, else counts it.
        life->ShowNoLifeDialog(false);
        // The state remains MakingBall during the wait. A LifeM that disappears also ends it, so
        // the routine cannot hang on a missing manager.
        co_await WaitUntil([] {
            LifeM* l = LifeM::ST();
            return !l || l->CanAppearBall();
        });
    }
    // Fetched after the wait, since the ball may have been destroyed meanwhile. Without a ball the
    // routine ends here and Play is not entered.
    PlayerBallM* ball = _ballM.Get();
    if (!ball) co_return;
    ball->StartAppear(HCallback<>(HCallback<>::Make(this, &LevelM::onEndedAppearBall)));
    focus(ball, 0.35f);
}

void LevelM::onEndedAppearBall() {
    startGame();
}

void LevelM::startGame() {
    // Only MakingBall may turn into Play. If the state has already moved on, for example to Goal,
    // a late end of the appearance leaves it alone.
    if (GmStateM::Cur() == GmState::MakingBall) GmStateM::SetState(GmState::Play);
}

void LevelM::EndedDeadAnim() {
    StartRoutine(ballAppear());
}

void LevelM::OnHitItemWithBall() {
    GmStateM::SetState(GmState::Goal);
    Trace::Emit("goal");
    if (GLevelM* g = GLevelM::ST()) g->Goaled_SetLastLvNext();
    ItemGoalCtrler* item = _goalItemC.Get();
    focus(item, 0.01f);
    if (PlayerBallM* ball = _ballM.Get()) ball->Explosion();
    // The flush waits for the end of the dive, which calls onEndedGoalItemDive.
    if (item) item->JumpAndDive(HCallback<>(HCallback<>::Make(this, &LevelM::onEndedGoalItemDive)));
    if (PrefsM* p = PrefsM::ST()) p->SaveFile();
    if (AnalyticM* a = AnalyticM::ST()) a->LvGoal();
    // Without a goal item to dive, the flush follows at once.
    if (!item) onEndedGoalItemDive();
}

void LevelM::onEndedGoalItemDive() {
    focus(markerFocusPoint.Get(), 1.5f);
    flushLevel();
}

void LevelM::flushLevel() {
    GmStateM::SetState(GmState::FlushLevel);
    DTexWaterEffect* water = DTexWaterEffect::ST();
    // Without the water effect the next level loads at once, and onStartedMel with its blends and
    // gimmick shutdown is not run.
    if (!water) {
        onEndedFlush();
        return;
    }
    water->StartEffect(HCallback<float, float>(HCallback<float, float>::Make(this, &LevelM::onStartedMel)),
                       HCallback<>(HCallback<>::Make(this, &LevelM::onEndedFlush)));
}

void LevelM::onStartedMel(float meltTime, float flushTime) {
    Trace::Emit("flush", meltTime, flushTime);
    GLevelM* cat = GLevelM::ST();
    // The next level's template is only read here, to blend the current look toward it before that
    // level exists. With no next template the look stays as it is.
    LevelM* next = cat ? cat->NextLvMTpl() : nullptr;
    if (next) {
        if (CamBG* bg = CamBG::ST(); bg && next->BGColor)
            bg->SetColorWithTween(*next->BGColor, 1.5f, meltTime + 0.8f);
        if (GndMatcapM* m = GndMatcapM::ST(); m && next->GroundTexSetting)
            m->SetMatCapWithTween(*next->GroundTexSetting, 1.5f, meltTime + 0.3f);
        GenDTex* gen = GenDTex::ST();
        // Skipped when both levels have the same softness. Otherwise, with a meltTime of 2, the
        // blur starts to change at 2 seconds and reaches the next level's value at 3.5. The next
        // levelStart sets that value outright.
        if (gen && gen->BlurSpread != next->GroundMeltness) {
            Ref<GenDTex> g = gen;
            Tweens::To([g] { return g ? g->BlurSpread : 0.0f; },
                       [g](float v) {
                           if (g) g->BlurSpread = v;
                       },
                       next->GroundMeltness, 1.5f)
                .SetDelay(meltTime)
                .SetId(InstanceId())
                .SetTarget(gen);
        }
    }
    AppSettingM* s = AppSettingM::ST();
    AdIStitialM* ad = AdIStitialM::ST();
    if (s && ad && s->Dat.Ads.IsShowAtStageClear == 1 && ad->CanUseAd())
        TwHelper::DelayActGT(InstanceId(), meltTime, [] {
            // Looked up again because the manager may have gone during the delay.
            if (AdIStitialM* a = AdIStitialM::ST()) a->RequestIStitialAd();
        });
    // The level's scripted gimmicks stop acting, inactive ones included.
    std::vector<GOAP::Phase*> phs;
    gameObject()->GetComponentsInChildren(phs, true);
    for (GOAP::Phase* p : phs) p->ForceInvalidatio();
    std::vector<GOAP::Switch*> sws;
    gameObject()->GetComponentsInChildren(sws, true);
    for (GOAP::Switch* sw : sws) sw->ForceDisable();
    if (EffectLoaderM* fx = EffectLoaderM::ST()) fx->ClearAllTapRipple();
}

void LevelM::onEndedFlush() {
    if (GLevelM* g = GLevelM::ST()) g->LoadNextLv();
}

// Unlike the normal flush, this waits for no animation. Running effects, tweens and instances are
// cleared first and the load comes last, so leftovers of this level do not carry on into the next.
void LevelM::ForceEndLevelAndLoadNext(int nextLv) {
    if (DTexWaterEffect* w = DTexWaterEffect::ST()) w->ForceClearEffect();
    if (PlayerBallM* ball = PlayerBallM::ST()) ball->ForceClearBall();
    // Also cancels a pending end of the stage delay, which would otherwise move the abandoned
    // level on to its item or ball.
    TwHelper::AllKillByID(InstanceId());
    if (CamBG* bg = CamBG::ST()) bg->ForceClearTween();
    if (GndMatcapM* m = GndMatcapM::ST()) m->ForceClearTween();
    // Gives the level loaded next the 2 second camera move again.
    s_isFirstLv = true;
    if (PThumbM* t = PThumbM::ST()) {
        t->ForceActivityZero();
        t->ForceBubbleClear();
    }
    if (Ruvo::Sound::SoundM* snd = Ruvo::Sound::SoundM::ST()) snd->ForceClear_LV();
    if (EffectLoaderM* fx = EffectLoaderM::ST()) fx->ForceClearInstancesOnThisLV();
    if (HMapReaderM* r = HMapReaderM::ST()) r->SetNeedFillBuffers();
    if (GLevelM* g = GLevelM::ST()) g->LoadLv(nextLv);
}
