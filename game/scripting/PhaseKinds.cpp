/*
 * Puts the phase kinds to work and registers them and their enums by name. Entering a step reaches
 * a kind through nomAction or revAction, which lead into the common, act, startCheck or jump
 * methods here. These either do their work after the delay and report through endAction, which
 * moves the group only for the anchor, or choose the next step themselves with flow. Kinds that
 * wait on a switch or the game state register a callback and remove it before they move the group,
 * since flow can run later steps, and even the same phase again, before it returns.
 */
#include "game/scripting/PhaseKinds.h"

#include "engine/core/Random.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "game/core/EffectLoaderM.h"
#include "game/core/Markers.h"
#include "game/gameplay/CamFocusM.h"
#include "game/gameplay/PlayerBallM.h"
#include "game/ground/DFolderM.h"
#include "game/ground/HMapM.h"
#include "game/scripting/Switch.h"
#include "game/services/HapticM.h"
#include "game/services/SoundM.h"

#include <algorithm>
#include <cmath>
#include <utility>

using namespace engine;

namespace GOAP {

namespace {
// Filled during static initialisation. The second type is the kind's direct base: PHJumpTimes
// names PHJump, whose Reflect declares _jmpPh and _isUp, so PHJumpTimes::Reflect doesn't repeat
// them.
const bool s_reg[] = {
    RegisterComponent<PHComment, Phase>("PHComment"),
    RegisterComponent<PHWait, Phase>("PHWait"),
    RegisterComponent<PHWaitRandom, Phase>("PHWaitRandom"),
    RegisterComponent<PHWaitGmState, Phase>("PHWaitGmState"),
    RegisterComponent<PHFreeze, Phase>("PHFreeze"),
    RegisterComponent<PHCheckSW, Phase>("PHCheckSW"),
    RegisterComponent<PHDivide, Phase>("PHDivide"),
    RegisterComponent<PHInverse, Phase>("PHInverse"),
    RegisterComponent<PHJump, Phase>("PHJump"),
    RegisterComponent<PHJumpTimes, PHJump>("PHJumpTimes"),
    RegisterComponent<PHJumpTimesReset, Phase>("PHJumpTimesReset"),
    RegisterComponent<PHPassSender, Phase>("PHPassSender"),
    RegisterComponent<PHPassRandomSender, PHPassSender>("PHPassRandomSender"),
    RegisterComponent<PHPassReceiver, Phase>("PHPassReceiver"),
    RegisterComponent<PHFocus, Phase>("PHFocus"),
    RegisterComponent<PHInstance, Phase>("PHInstance"),
    RegisterComponent<PHTpl, Phase>("PHTpl"),
    RegisterComponent<PHObj, Phase>("PHObj"),
    RegisterComponent<PHRandRot, Phase>("PHRandRot"),
    RegisterComponent<PHSound, Phase>("PHSound"),
};
// Content writes these by name.
const bool s_enumNames[] = {
    RegisterEnum<PHDivide::ActTyp>({{"Wait", PHDivide::ActTyp::Wait},
                                    {"FlowUp", PHDivide::ActTyp::FlowUp},
                                    {"FlowDown", PHDivide::ActTyp::FlowDown},
                                    {"Jump", PHDivide::ActTyp::Jump}}),
    RegisterEnum<PHJumpTimes::BaseTyp>(
        {{"だけ", PHJumpTimes::BaseTyp::だけ}, {"無視", PHJumpTimes::BaseTyp::無視}}),
    RegisterEnum<PHTpl::Space>({{"Game", PHTpl::Space::Game}, {"Sculpt", PHTpl::Space::Sculpt}}),
    RegisterEnum<PHObj::AT>(
        {{"Active", PHObj::AT::Active}, {"Deactive", PHObj::AT::Deactive}, {"Destroy", PHObj::AT::Destroy}}),
    RegisterEnum<PHRandRot::Axis>(
        {{"X", PHRandRot::Axis::X}, {"Y", PHRandRot::Axis::Y}, {"Z", PHRandRot::Axis::Z}}),
    RegisterEnum<PHRandRot::Type>({{"Set", PHRandRot::Type::Set}, {"Add", PHRandRot::Type::Add}}),
};

// floor((max - min) / step), 0 for a step of 0 or less or a bound below 1.
int drawBound(float min, float max, float step) {
    // The negated comparison also sends a NaN step to 0, which a plain step <= 0 test would let
    // through.
    if (!(step > 0.0f)) return 0;
    const float n = std::floor((max - min) / step);
    // The cap keeps the cast to int in range when the step is tiny. (3.5 - 1.0) / 0.5 gives 5; a
    // range shorter than one step, or a max below min, gives 0.
    return n >= 1.0f ? static_cast<int>(std::min(n, 1.0e6f)) : 0;
}
} // namespace

// ---- waiting ---------------------------------------------------------------------------------------------

void PHWait::common() {
    // A delay of 0 or less runs endAction inside this call, so the group may already have moved on
    // when common returns.
    after(_delay, [this] { endAction(); });
}

void PHWaitRandom::Reflect(TypeBuilder<PHWaitRandom>& b) {
    b.Field("m_pitch", &PHWaitRandom::m_pitch);
    b.Field("m_min", &PHWaitRandom::m_min);
    b.Field("m_max", &PHWaitRandom::m_max);
}

int PHWaitRandom::DrawBound() const {
    return drawBound(m_min, m_max, m_pitch);
}

void PHWaitRandom::common() {
    // Drawn at each entry, so a loop over this step gets a new wait every round. _delay plays no
    // part.
    const int k = Random::RangeInt(0, DrawBound());
    after(WaitFor(k), [this] { endAction(); });
}

void PHWaitGmState::Reflect(TypeBuilder<PHWaitGmState>& b) {
    b.Field("_state", &PHWaitGmState::_state);
}

void PHWaitGmState::common() {
    // The state may already hold on entry, and then no change would come to release the group.
    // flow is used rather than endAction, so the group goes forward even when it entered this step
    // in reverse.
    if (GmStateM::Cur() == _state) {
        flow(_phIdx + 1, false, false);
        return;
    }
    GmStateM::AddEventStateChanged(GmStateM::Evt::Make(this, &PHWaitGmState::onChanged));
}

void PHWaitGmState::onChanged(GmState cur, GmState) {
    // Changes to other states leave the callback registered.
    if (cur != _state) return;
    // Must come before flow: the group may come round to this step and register anew, and removing
    // afterwards would take away that new callback.
    unsubscribe();
    flow(_phIdx + 1, false, false);
}

void PHWaitGmState::unsubscribe() {
    // Built from the same object and method as in common, so that it matches the registered
    // callback. The cleanup hooks call this whether or not common has registered anything.
    GmStateM::RemEventStateChanged(GmStateM::Evt::Make(this, &PHWaitGmState::onChanged));
}

// ---- switches --------------------------------------------------------------------------------------------

void PHCheckSW::Reflect(TypeBuilder<PHCheckSW>& b) {
    // Only the designer's settings are declared; _subscribed is run-time state and stays out.
    b.Field("_sw", &PHCheckSW::_sw);
    b.Field("_isWait", &PHCheckSW::_isWait);
}

void PHCheckSW::startCheck() {
    if (!_sw) return; // nothing to test: the group waits here
    // Both directions of entry lead here, so a switch that is on sends the group forward even when
    // it arrived in reverse.
    if (_sw->IsOn()) {
        flow(_phIdx + 1, false, false);
    } else if (!_isWait) {
        // At step 3 this asks for step 2 in reverse; at step 0 it asks for -1, which ends the
        // group.
        flow(_phIdx - 1, true, false);
    } else {
        _subscribed = _sw.Get();
        _sw->AddEventTurn(HCallback<bool>::Make(this, &PHCheckSW::onTurn));
    }
}

void PHCheckSW::onTurn(bool on) {
    // Only turning on releases the group; until then the callback stays.
    if (!on) return;
    // Before flow for the same reason as in PHWaitGmState::onChanged.
    unsubscribe();
    flow(_phIdx + 1, false, false);
}

void PHCheckSW::unsubscribe() {
    // Null when nothing is registered, so a repeated call does nothing.
    if (Switch* s = _subscribed.Get()) s->RemEventTurn(HCallback<bool>::Make(this, &PHCheckSW::onTurn));
    _subscribed = nullptr;
}

void PHDivide::Reflect(TypeBuilder<PHDivide>& b) {
    b.Field("_sw", &PHDivide::_sw);
    b.Field("_offAct", &PHDivide::_offAct);
    b.Field("_onAct", &PHDivide::_onAct);
    b.Field("_offJmpPh", &PHDivide::_offJmpPh);
    b.Field("_onJmpPh", &PHDivide::_onJmpPh);
    b.Field("_offJmpUp", &PHDivide::_offJmpUp);
    b.Field("_onJmpUp", &PHDivide::_onJmpUp);
}

void PHDivide::act() {
    // A missing switch counts as off, so _offAct then decides.
    const bool on = _sw && _sw->IsOn();
    switch (on ? _onAct : _offAct) {
    case ActTyp::Wait:
        // Waits for a turn in either direction. Without a switch nothing is registered and this
        // phase leaves the group where it is.
        if (_sw) {
            _subscribed = _sw.Get();
            _sw->AddEventTurn(HCallback<bool>::Make(this, &PHDivide::onTurn));
        }
        break;
    case ActTyp::FlowUp:
        flow(_phIdx - 1, true, false);
        break;
    case ActTyp::FlowDown:
        flow(_phIdx + 1, false, false);
        break;
    case ActTyp::Jump: {
        // Only the target's step number is used, and it is applied to this phase's own group: a
        // target with _phIdx 3 leads to step 3 here. Without a target the step is out of range and
        // the group ends.
        Phase* t = on ? _onJmpPh.Get() : _offJmpPh.Get();
        flow(t ? t->_phIdx : PHJump::NO_TARGET_STEP, on ? _onJmpUp : _offJmpUp, false);
        break;
    }
    }
}

// The argument is ignored because act reads the switch again. With the default actions, off
// registers the callback, turning on comes here, and act then flows down.
void PHDivide::onTurn(bool) {
    // Must come before act, which registers again if the new state also says Wait; done
    // afterwards, it would remove that fresh callback.
    unsubscribe();
    act();
}

void PHDivide::unsubscribe() {
    if (Switch* s = _subscribed.Get()) s->RemEventTurn(HCallback<bool>::Make(this, &PHDivide::onTurn));
    _subscribed = nullptr;
}

// ---- jumps ------------------------------------------------------------------------------------------------

void PHJump::Reflect(TypeBuilder<PHJump>& b) {
    b.Field("_jmpPh", &PHJump::_jmpPh);
    b.Field("_isUp", &PHJump::_isUp);
}

void PHJump::jumpNow() {
    flow(_jmpPh ? _jmpPh->_phIdx : NO_TARGET_STEP, _isUp, false);
}

void PHJump::jump() {
    jumpNow();
}

void PHJumpTimes::Reflect(TypeBuilder<PHJumpTimes>& b) {
    b.Field("m_cnt", &PHJumpTimes::m_cnt);
    b.Field("m_baseTyp", &PHJumpTimes::m_baseTyp);
    // The count is a declared field as well, and a start value above 0 uses up passes: with m_cnt
    // 3 and _cnt 1, だけ jumps twice.
    b.Field("_cnt", &PHJumpTimes::_cnt);
}

void PHJumpTimes::jump() {
    const int c = _cnt;
    switch (m_baseTyp) {
    case BaseTyp::だけ:
        // Counted before the jump, as jumpNow may loop back to this phase before it returns, and
        // that pass must find the new count.
        _cnt = c + 1;
        // With m_cnt 2 the passes see c = 0, 1, 2: two jumps, then endAction lets the group go on.
        if (c < m_cnt)
            jumpNow();
        else
            endAction();
        return;
    case BaseTyp::無視:
        _cnt = c + 1;
        // With m_cnt 2 the first two passes go on as if there were no jump; the third and later
        // ones jump.
        if (c < m_cnt)
            endAction();
        else
            jumpNow();
        return;
    }
    // Reached only with a value outside the enum; the phase then simply ends, so the group doesn't
    // stick here.
    endAction();
}

void PHJumpTimesReset::common() {
    // Goes through the table of this phase's own group, so counters in other groups keep their
    // values. The cast skips the other kinds and empty references.
    for (auto& r : PhAry())
        if (auto* j = dynamic_cast<PHJumpTimes*>(r.Get())) j->ResetCnt();
    endAction();
}

// ---- passing between groups ------------------------------------------------------------------------------

void PHPassSender::Reflect(TypeBuilder<PHPassSender>& b) {
    b.Field("RxList", &PHPassSender::RxList);
}

void PHPassSender::propagate() {
    // A copy: a receiver's flow may reach back into this sender's group.
    std::vector<Ref<PHPassReceiver>> list = RxList;
    // The tests run right before each call, because the flow started by one receiver may have
    // moved a later one off its step.
    for (auto& r : list)
        if (PHPassReceiver* rx = r.Get(); rx && rx->IsCurrent() && rx->IsJointed(this)) rx->Receive(this);
}

// Gives each list entry a random key, sorts by it and tells the first receiver that is at its step
// and names this sender, so each eligible entry has the same chance. keyed holds its own
// references, so a flow that reaches back here doesn't disturb the loop.
void PHPassRandomSender::propagate() {
    std::vector<std::pair<float, Ref<PHPassReceiver>>> keyed;
    for (auto& r : RxList) keyed.emplace_back(Random::Value(), r);
    std::stable_sort(keyed.begin(), keyed.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [key, r] : keyed)
        if (PHPassReceiver* rx = r.Get(); rx && rx->IsCurrent() && rx->IsJointed(this)) {
            rx->Receive(this);
            // At most one receiver is told per pass.
            return;
        }
}

void PHPassReceiver::Reflect(TypeBuilder<PHPassReceiver>& b) {
    b.Field("_sender", &PHPassReceiver::_sender);
    b.Field("_isUp", &PHPassReceiver::_isUp);
}

void PHPassReceiver::Receive(PHPassSender* p) {
    // The test of p itself is needed because an unset _sender would equal a null p.
    if (!IsActiveAndEnabled() || !IsCurrent() || _sender.Get() != p || !p) return;
    // A sender in the receiver's own group is ignored, even when _sender names it: this kind links
    // different groups.
    if (p->gameObject() == gameObject() && p->_phGrpIdx == _phGrpIdx) return;
    if (_isUp)
        flow(_phIdx - 1, true, false);
    else
        flow(_phIdx + 1, false, false);
}

// ---- camera -----------------------------------------------------------------------------------------------

void PHFocus::Reflect(TypeBuilder<PHFocus>& b) {
    b.Field("_fcus", &PHFocus::_fcus);
    b.Field("_dur", &PHFocus::_dur);
    b.Field("_restore", &PHFocus::_restore);
    b.Field("_rWait", &PHFocus::_rWait);
    b.Field("_rDur", &PHFocus::_rDur);
    b.Field("_isValidRestore", &PHFocus::_isValidRestore);
}

void PHFocus::common() {
    // Calls still pending from an earlier pass would otherwise run in between the new ones.
    kill();
    after(_delay, [this] { changeFocus(); });
    // Timed independently of changeFocus: with _delay 1 and _dur 2 the camera starts at 1 s and
    // the phase ends at 3 s, even when the focus was left alone.
    after(_delay + _dur, [this] { endAction(); });
}

void PHFocus::changeFocus() {
    CamFocusM* cam = CamFocusM::ST();
    PlayerBallM* ball = PlayerBallM::ST();
    // Takes the camera only from the ball, so a focus set by something else isn't overridden.
    if (!cam || !ball || cam->CurFocus() != static_cast<IFocus*>(ball)) return;
    cam->SetFocus(_fcus.Get(), _dur);
    // With a wait of 0 or less no return is planned, even when _restore is set.
    if (_restore && _rWait > 0.0f) {
        after(_rWait, [this] { returnFocus(); });
        _isValidRestore = true;
        // Registered after SetFocus, so that a notification raised inside that call can't cancel
        // the return just planned.
        cam->AddEventChengedFocus(HCallback<>::Make(this, &PHFocus::onChangedFocus));
        _subscribed = true;
    }
}

void PHFocus::returnFocus() {
    // False once the focus has changed again; the planned return must not pull the camera away
    // from the newer target.
    if (!_isValidRestore) return;
    CamFocusM* cam = CamFocusM::ST();
    PlayerBallM* ball = PlayerBallM::ST();
    if (cam && ball) cam->SetFocus(ball, _rDur);
}

void PHFocus::onChangedFocus() {
    // The delayed returnFocus isn't killed here; it finds this flag cleared and does nothing.
    _isValidRestore = false;
    unsubscribe();
}

void PHFocus::unsubscribe() {
    if (!_subscribed) return;
    // Cleared before the camera is looked up, so the flag is right even when there is no camera
    // any more.
    _subscribed = false;
    if (CamFocusM* cam = CamFocusM::ST())
        cam->RemEventChengedFocus(HCallback<>::Make(this, &PHFocus::onChangedFocus));
}

void PHFocus::destroyOrLvClearOrRevert() {
    // Cancels a planned return too, which may still be pending long after the step has ended.
    kill();
    _isValidRestore = false;
    unsubscribe();
}

// ---- objects ----------------------------------------------------------------------------------------------

void PHInstance::Reflect(TypeBuilder<PHInstance>& b) {
    b.Field("m_source", &PHInstance::m_source);
}

namespace {

// Walks up the parents from g; root itself counts as inside.
bool Within(const GameObject* g, const GameObject* root) {
    for (; g; g = g->Parent())
        if (g == root) return true;
    return false;
}

// The copy of a tree through the template form keeps references inside the tree (they follow the copy) but
// loses those that point outside it: they are taken over from the source, field by field.
void KeepOuterRefs(const GameObject* src, GameObject* copy, const GameObject* srcRoot) {
    const auto& sc = src->Components();
    const auto& cc = copy->Components();
    // Components are paired by position, so lists of different length can't be matched and are
    // skipped; the children are still visited below.
    if (sc.size() == cc.size())
        for (size_t i = 0; i < sc.size(); ++i) {
            Component* a = sc[i].get();
            Component* b = cc[i].get();
            if (!a->Type() || a->Type() != b->Type()) continue;
            // Goes up through the base types so that inherited reference fields are covered too.
            for (const TypeInfo* t = a->Type(); t; t = t->Base()) {
                void* sa = t->self(a);
                void* sb = t->self(b);
                for (const FieldDesc& f : t->fields) {
                    auto take = [&](const FieldDesc& d, void* fa, void* fb) {
                        if (d.kind != FieldKind::ObjectRef && d.kind != FieldKind::ComponentRef) return;
                        Object* o = d.read(fa);
                        // A reference already set in the copy is one that followed the copy and
                        // must stay.
                        if (!o || d.read(fb)) return;
                        const auto* og = dynamic_cast<const GameObject*>(o);
                        // For a component, the object that owns it decides whether the reference
                        // leads outside.
                        if (const auto* oc = dynamic_cast<const Component*>(o)) og = oc->gameObject();
                        // A reference into the source tree that came out empty stays empty, as
                        // filling it in would tie the copy to the original.
                        if (og && !Within(og, srcRoot)) d.assign(fb, o);
                    };
                    void* fa = f.access(sa);
                    void* fb = f.access(sb);
                    // Lists are matched element by element, and only when both have the same
                    // length.
                    if (f.kind == FieldKind::List && f.element && f.listSize(fa) == f.listSize(fb)) {
                        for (size_t k = 0; k < f.listSize(fa); ++k)
                            take(*f.element, f.listAt(fa, k), f.listAt(fb, k));
                    } else {
                        take(f, fa, fb);
                    }
                }
            }
        }
    // srcRoot stays the same at every depth, so a reference from one branch to another still
    // counts as inside.
    if (src->ChildCount() == copy->ChildCount())
        for (int i = 0; i < src->ChildCount(); ++i) KeepOuterRefs(src->Child(i), copy->Child(i), srcRoot);
}

} // namespace

void PHInstance::common() {
    if (!m_source) return;
    after(_delay, [this] {
        // Looked up again, since the source may be gone by the time the delay is over.
        GameObject* src = m_source.Get();
        if (!src) return;
        // Built under a hidden holder, so that no hook of the copy runs before its references are complete.
        GameObject* holder = GameObject::Create("PHInstance", src->Parent());
        holder->SetActive(false);
        GameObject* copy = Templates::InstantiateText(Templates::Save(src), Introduct(), holder);
        if (copy) {
            // Must be done while the copy is still under the inactive holder, as its hooks may run
            // once it has left.
            KeepOuterRefs(src, copy, src);
            copy->SetParent(src->Parent(), false);
            copy->transform()->SetLocalPosition(src->transform()->LocalPosition());
            copy->transform()->SetLocalRotation(src->transform()->LocalRotation());
            copy->transform()->SetLocalScale(src->transform()->LocalScale());
            // Set explicitly, so an inactive source kept as a pattern still yields an active copy.
            copy->SetActive(true);
            _last = copy;
        }
        // The copy now hangs under the source's parent and doesn't go down with the holder.
        World::Destroy(holder);
        endAction();
    });
}

void PHTpl::Reflect(TypeBuilder<PHTpl>& b) {
    b.Field("m_tpl", &PHTpl::m_tpl);
    b.Field("m_pos", &PHTpl::m_pos);
    b.Field("m_space", &PHTpl::m_space);
    b.Field("m_isLand", &PHTpl::m_isLand);
    b.Field("m_landH", &PHTpl::m_landH);
}

void PHTpl::common() {
    // Returns without endAction, so this phase doesn't end a step it anchors.
    if (m_tpl.Empty() || !m_pos) return;
    after(_delay, [this] {
        EffectLoaderM* fx = EffectLoaderM::ST();
        if (fx && m_pos) {
            glm::vec3 p = DFolderM::SubPos(m_pos->Position());
            // The ground height is looked up at the converted position, so SubPos has to come
            // first.
            if (m_isLand) p = HMapM::GetLandY(p, m_landH);
            // The overlay call takes no rotation; only the game-space one follows the marker's.
            if (m_space == Space::Sculpt)
                fx->MakeOverlayObj(m_tpl, p);
            else
                fx->MakeObj(m_tpl, p, m_pos->Rotation());
        }
        // Also reached when the loader or the marker is missing, so the group still goes on.
        endAction();
    });
}

void PHObj::Reflect(TypeBuilder<PHObj>& b) {
    b.Field("_tarObj", &PHObj::_tarObj);
    b.Field("_act", &PHObj::_act);
}

void PHObj::common(bool rev) {
    // rev is captured at entry, so a delayed call keeps the direction of the pass that started it.
    after(_delay, [this, rev] {
        if (GameObject* g = _tarObj.Get()) {
            switch (_act) {
            case AT::Active:
                g->SetActive(!rev);
                break;
            case AT::Deactive:
                g->SetActive(rev);
                break;
            case AT::Destroy:
                // Done in either direction; a pass in reverse doesn't bring the object back.
                World::Destroy(g);
                break;
            }
        }
        endAction();
    });
}

void PHRandRot::Reflect(TypeBuilder<PHRandRot>& b) {
    b.Field("m_tarTra", &PHRandRot::m_tarTra);
    b.Field("m_unit", &PHRandRot::m_unit);
    b.Field("m_min", &PHRandRot::m_min);
    b.Field("m_max", &PHRandRot::m_max);
    b.Field("m_axis", &PHRandRot::m_axis);
    b.Field("m_typ", &PHRandRot::m_typ);
}

int PHRandRot::DrawBound() const {
    return drawBound(m_min, m_max, m_unit);
}

void PHRandRot::common() {
    if (Transform* t = m_tarTra.Get()) {
        const float angle = AngleFor(Random::RangeInt(0, DrawBound()));
        glm::vec3 axis(0.0f);
        // Clamped so that a value outside the enum can't index past the vector.
        axis[std::clamp(static_cast<int>(m_axis), 0, 2)] = 1.0f;
        // Add turns the target about its own axis on top of its present rotation. Set replaces the
        // rotation, so the other two angles become 0.
        if (m_typ == Type::Add)
            t->Rotate(axis * angle, engine::Space::Self);
        else
            t->SetLocalEulerAngles(axis * angle);
    }
    // Ends within the same call, with or without a target; _delay isn't used.
    endAction();
}

// ---- sound ------------------------------------------------------------------------------------------------

void PHSound::Reflect(TypeBuilder<PHSound>& b) {
    b.Field("m_aucon", &PHSound::m_aucon);
    b.Field("m_pos", &PHSound::m_pos);
    b.Field("m_vol", &PHSound::m_vol);
    b.Field("m_pitch", &PHSound::m_pitch);
}

void PHSound::common() {
    after(_delay, [this] {
        using Ruvo::Sound::SoundM;
        // The haptics hang on the cue name alone and fire even when no such cue is found below.
        if (m_aucon == "SE_PlayingSwOn") {
            HapticM::ImpactGmWeak(0.05f);
            HapticM::ImpactGmMedium(0.3f);
        }
        if (Ruvo::Sound::AuCon* au = SoundM::AuCon(m_aucon)) {
            // Stays at the origin when there is neither a marker nor a usable ball.
            glm::vec3 pos(0.0f);
            PlayerBallM* ball = PlayerBallM::ST();
            // Level content stands in sculpt space; sounds play where the camera sees them, in game space.
            if (m_pos)
                pos = DFolderM::SubPos(m_pos->Position());
            else if (ball && ball->CanUseAsTar())
                pos = ball->GmSpcPos();
            au->PlaySE_LV(pos, m_vol, m_pitch, 0.0f);
        }
        endAction();
    });
}

} // namespace GOAP
