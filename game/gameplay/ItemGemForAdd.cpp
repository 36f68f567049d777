/*
 * Makes an extra gem trail its boss and repeat the boss's fate with its own timing. SetBoss fixes
 * the offset, lag and twist from the index; LateUpdate then eases towards the boss's figure, and
 * BossStateChanged reacts to each state the boss passes on. The gem must have a boss by its first
 * LateUpdate, or it switches itself off.
 */
#include "game/gameplay/ItemGemForAdd.h"

#include "engine/app/Trace.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/math/Math.h"
#include "engine/time/Time.h"
#include "game/core/EffectComponents.h"
#include "game/core/EffectLoaderM.h"
#include "game/core/TwHelper.h"
#include "game/persistence/AwardM.h"
#include "game/services/HapticM.h"
#include "game/services/SoundM.h"

#include <algorithm>
#include <cmath>

using namespace engine;
using Ruvo::Sound::SoundM;

namespace {
const bool s_registered = RegisterComponent<ItemGemForAdd>("ItemGemForAdd");
}

void ItemGemForAdd::Reflect(TypeBuilder<ItemGemForAdd>& b) {
    b.Field("GemRender", &ItemGemForAdd::GemRender);
    b.Field("GemGO", &ItemGemForAdd::GemGO);
}

// Gives 0.096, 0.184 and 0.264 s for the first three, so the gaps shrink going up. The delay stops
// growing after idx 12, so taller stacks would not be collected strictly in order.
float ItemGemForAdd::HitDelay(int idx) {
    const float x = 0.1f * static_cast<float>(idx);
    return x - 0.4f * x * x;
}

void ItemGemForAdd::OnCreate() {
    _tra = transform();
    if (MeshRenderer* r = GemRender.Get()) r->SetEnabled(false);
}

void ItemGemForAdd::OnDisable() {
    if (MeshRenderer* r = GemRender.Get()) r->SetEnabled(false);
    _boss = nullptr;
    TwHelper::AllKillByID(InstanceId());
}

void ItemGemForAdd::SetBoss(int idx, ItemGemCtrler* boss, Transform* tarFigTra, Transform* tarGemTra) {
    _idx = idx;
    _boss = boss;
    _tarFigTra = tarFigTra;
    _tarGemTra = tarGemTra;
    _addPos = {0.0f, DIST_ADD_GEM * static_cast<float>(idx), 0.0f};
    if (tarFigTra) _tra->SetPosition(tarFigTra->Position() + _addPos);
    // Higher gems follow more loosely.
    _damp = (1.0f - std::pow(0.07f * static_cast<float>(idx), 0.4f)) * 60.0f;
    _rotPlus = AngleAxisDeg(-5.0f * static_cast<float>(idx), {0.0f, 1.0f, 0.0f});
}

void ItemGemForAdd::LateUpdate() {
    ItemGemCtrler* boss = _boss.Get();
    if (!boss) {
        gameObject()->SetActive(false);
        return;
    }
    // IsInside keeps its last value once the boss is switched off by a hit, so the remaining gems
    // stay visible until their own delayed hits.
    const bool inside = boss->IsInside();
    if (GameObject* g = GemGO.Get(); g && g->ActiveSelf() != inside) g->SetActive(inside);
    if (!inside) return;
    Transform* fig = _tarFigTra.Get();
    if (!fig) return;
    const glm::vec3 target = fig->Position() + _addPos;
    // The position is not updated while off the patch, so on entry the gem jumps into place
    // instead of sliding in. Otherwise the clamp stops a long frame from overshooting the target.
    if (boss->IsEnterInside())
        _tra->SetPosition(target);
    else
        _tra->SetPosition(
            glm::mix(_tra->Position(), target, std::clamp(_damp * Time::DeltaTime(), 0.0f, 1.0f)));
    // Copying the scale brings the boss's birth growth and clearing shrink to the stack without
    // tweens of its own.
    _tra->SetLocalScale(fig->LocalScale());
    if (Transform* spin = _tarGemTra.Get()) _tra->SetRotation(spin->Rotation() * _rotPlus);
}

void ItemGemForAdd::BossStateChanged(ItemGemCtrler::ItemState cur) {
    ItemGemCtrler* boss = _boss.Get();
    const int id = InstanceId();
    Ref<ItemGemForAdd> self = this;
    switch (cur) {
    case ItemGemCtrler::ItemState::Making:
        if (MeshRenderer* r = GemRender.Get()) r->SetEnabled(true);
        if (EffectLoaderM* fx = EffectLoaderM::ST(); fx && boss && boss->IsInside())
            if (Transform* e = fx->MakeObj(boss->PtclBirth, _tra->Position()))
                if (FollowTargetPos* f = e->gameObject()->GetComponent<FollowTargetPos>()) f->Target = _tra;
        break;
    case ItemGemCtrler::ItemState::Hitted:
        TwHelper::DelayActGT(id, HitDelay(_idx), [self] {
            if (self) self->hit();
        });
        break;
    case ItemGemCtrler::ItemState::Cleared:
        // Off the patch nothing is seen, so the gem goes at once. This test also ensures that boss
        // is not null below. The 0.2 s delay matches the boss's shrink.
        if (!boss || !boss->IsInside()) {
            gameObject()->SetActive(false);
            break;
        }
        if (EffectLoaderM* fx = EffectLoaderM::ST()) fx->MakeObj(boss->PtclClear, _tra->Position());
        TwHelper::DelayActGT(id, 0.2f, [self] {
            if (self) self->gameObject()->SetActive(false);
        });
        break;
    default:
        break;
    }
}

void ItemGemForAdd::hit() {
    ItemGemCtrler* boss = _boss.Get();
    const glm::vec3 p = _tra->Position();
    Trace::Emit("gem", p.x, p.z);
    EffectLoaderM* fx = EffectLoaderM::ST();
    if (fx && boss) fx->MakeObj(boss->PtclHitBall, p);
    if (auto* se = SoundM::AuCon("SE_HitGem"))
        se->PlaySE_LV(p, 0.6f - 0.05f * static_cast<float>(_idx), 1.0f, 0.0f);
    HapticM::ImpactGmWeak(0.0f);
    if (AwardM* a = AwardM::ST()) a->GemHitBall();
    if (fx && boss) fx->MakeObj(boss->TplStar, p);
    gameObject()->SetActive(false);
}
