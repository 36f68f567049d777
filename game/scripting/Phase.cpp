/*
 * Runs groups of phases step by step, forwards or in reverse. Phases on one object that share
 * _phGrpIdx form a group, and each enabled member builds its own tables of the group's steps at
 * creation. The first member starts step 0, and when a step's anchor reports its end through
 * endAction, flow enters the next step that has phases. Every member holds its own copy of the
 * current step and direction, which must stay equal across the group, because late or repeated
 * calls are rejected by comparing that copy with _phIdx. Disabling pauses tweens or leaves a start
 * pending, and enabling picks both up again.
 */
#include "game/scripting/Phase.h"

#include "engine/app/Trace.h"
#include "engine/core/GameObject.h"
#include "game/core/LevelM.h"
#include "game/core/TwHelper.h"

#include <algorithm>

using namespace engine;

namespace GOAP {

namespace {
const bool s_regPhase = RegisterComponent<Phase>("Phase", false);
const bool s_regReset = RegisterComponent<ResetPhaseOnDeactivate>("ResetPhaseOnDeactivate");

int s_flowDepth = 0; // nesting of flow calls on the stack
} // namespace

void Phase::Reflect(TypeBuilder<Phase>& b) {
    b.Field("_phIdx", &Phase::_phIdx);
    b.Field("_wholeIdx", &Phase::_wholeIdx);
    b.Field("_sameIdx", &Phase::_sameIdx);
    b.Field("_newPhGrp", &Phase::_newPhGrp);
    b.Field("_phGrpIdx", &Phase::_phGrpIdx);
    b.Field("_forNom", &Phase::_forNom);
    b.Field("_forRev", &Phase::_forRev);
    b.Field("_delay", &Phase::_delay);
    b.Field("_memo", &Phase::_memo);
}

// Climbs to the nearest ancestor holding a LevelM, which is left out, then joins the names from
// the top down: Door under Gate under the level gives "Gate/Door". If g itself holds the LevelM,
// the result is its own name; null gives an empty string.
std::string ScriptPath(const GameObject* g) {
    std::vector<const GameObject*> chain;
    for (const GameObject* x = g; x; x = x->Parent()) {
        if (x->GetComponent<LevelM>()) break;
        chain.push_back(x);
    }
    std::string p;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!p.empty()) p += '/';
        p += (*it)->name;
    }
    return p.empty() && g ? g->name : p;
}

std::string Phase::StrIdxs() const {
    return "(" + std::to_string(_wholeIdx) + ") " + std::to_string(_phGrpIdx) + "-" + std::to_string(_phIdx);
}

std::string Phase::Introduct() const {
    return (gameObject() ? gameObject()->name : std::string()) + " " + StrIdxs() + " " +
           std::string(TypeName());
}

void Phase::kill() const {
    TwHelper::AllKillByID(InstanceId());
}

void Phase::after(float t, std::function<void()> act) {
    TwHelper::DelayActGT(InstanceId(), t, std::move(act));
}

void Phase::traceStep(int step, const char* what) const {
    if (Trace::IsEnabled()) Trace::Emit("phase", ScriptPath(gameObject()), step, what);
}

// ---- creation --------------------------------------------------------------------------------------------

void Phase::OnCreate() {
    build();
}

void Phase::build() {
    if (_built) return;
    _built = true;
    if (IsComment()) SetEnabled(false);
    if (!Enabled()) return;
    std::vector<Phase*> grp;
    for (auto& c : gameObject()->Components())
        if (auto* p = dynamic_cast<Phase*>(c.get()); p && p->_phGrpIdx == _phGrpIdx) grp.push_back(p);
    // The last phase on the object sets the number of steps, so phases are expected in ascending
    // order. Indexes 0, 1, 1, 2 give _maxPhIdx = 2 and three table rows.
    _maxPhIdx = grp.empty() ? 0 : std::max(0, grp.back()->_phIdx);
    _nomAry.assign(static_cast<size_t>(_maxPhIdx) + 1, {});
    _revAry.assign(static_cast<size_t>(_maxPhIdx) + 1, {});
    _phAry.clear();
    for (Phase* p : grp) {
        if (!p->IsRunnable()) continue;
        _phAry.push_back(p);
        // A step outside 0.._maxPhIdx (out of order on the object) is never entered.
        if (p->_phIdx < 0 || p->_phIdx > _maxPhIdx) continue;
        if (p->_forNom) _nomAry[static_cast<size_t>(p->_phIdx)].push_back(p);
        if (p->_forRev) _revAry[static_cast<size_t>(p->_phIdx)].push_back(p);
    }
    // Decides whether this phase is an anchor, one whose end moves the group on. An IsAlone phase
    // always is, in the directions it runs. Otherwise finish times of 1, 2.5 and 2.5 seconds pick
    // the second phase.
    auto anchorOf = [&](bool flag, const std::vector<std::vector<Ref<Phase>>>& table) {
        if (!flag) return false;
        if (IsAlone()) return true;
        if (_phIdx < 0 || _phIdx > _maxPhIdx) return false;
        const auto& step = table[static_cast<size_t>(_phIdx)];
        if (step.size() == 1) return step[0].Get() == this;
        // The longest finish time; among equal ones the earliest on the object.
        const Phase* best = nullptr;
        for (const auto& r : step)
            if (!best || r->FinishTime() > best->FinishTime()) best = r.Get();
        return best == this;
    };
    _isNomAnchor = anchorOf(_forNom, _nomAry);
    _isRevAnchor = anchorOf(_forRev, _revAry);
    // Comes last, so a subclass's setup can rely on the tables and anchor flags. Disabled phases
    // return earlier and never get here.
    setup();
}

void Phase::Start() {
    restartIfFirst();
}

void Phase::restartIfFirst() {
    // Only the first member may start the flow; otherwise each member's Start would try to launch
    // step 0.
    if (!_phAry.empty() && _phAry.front().Get() == this && _currentIdx == 0) flow(0, false, true);
}

// ---- the flow ---------------------------------------------------------------------------------------------

void Phase::endAction() {
    // An end that arrives after the group has moved on is ignored.
    if (_currentIdx != _phIdx) return;
    if (!_isCurRev && _isNomAnchor)
        flow(_phIdx + 1, false, false);
    else if (_isCurRev && _isRevAnchor)
        flow(_phIdx - 1, true, false);
}

void Phase::setCurrentOnGroup(int idx, bool rev) {
    for (auto& r : _phAry)
        if (Phase* p = r.Get()) {
            p->_currentIdx = idx;
            p->_isCurRev = rev;
        }
}

void Phase::flow(int idx, bool up, bool isStart) {
    if (_currentIdx != _phIdx) return;
    if (!isStart) {
        // Chosen by the direction of the step being left, not by up, which is the direction of the
        // step to come.
        const auto& cur = _isCurRev ? _revAry : _nomAry;
        if (_phIdx >= 0 && _phIdx <= _maxPhIdx) {
            // A copy: a phase told here may flow the group itself.
            std::vector<Ref<Phase>> others = cur[static_cast<size_t>(_phIdx)];
            for (auto& r : others)
                if (Phase* p = r.Get(); p && p != this) p->endedPhByOther();
        }
        traceStep(_phIdx, "end");
    }
    if (s_flowDepth >= MAX_FLOW_DEPTH) {
        // Steps that keep ending at once in a loop: the group ends rather than the stack.
        setCurrentOnGroup(-1, up);
        return;
    }
    const auto& table = up ? _revAry : _nomAry;
    // Steps without phases in this direction are skipped: with phases at 0 and 3 only, forward
    // flow goes from 0 to 3. Running past either end leaves the loop and sets the index to -1,
    // which ends the group.
    while (idx >= 0 && idx <= _maxPhIdx) {
        const auto& step = table[static_cast<size_t>(idx)];
        if (!step.empty()) {
            setCurrentOnGroup(idx, up);
            traceStep(idx, up ? "rev" : "fwd");
            std::vector<Ref<Phase>> run = step;
            ++s_flowDepth;
            // The first pass starts the other phases and the second the anchors. An anchor that
            // ends at once moves the group on, and any phase not yet started would then be turned
            // away by the index check in StartPhase.
            for (int pass = 0; pass < 2; ++pass)
                for (auto& r : run)
                    if (Phase* p = r.Get(); p && p->IsAnchor(up) == (pass == 1)) p->StartPhase(up);
            --s_flowDepth;
            return;
        }
        idx += up ? -1 : 1;
    }
    setCurrentOnGroup(-1, up);
}

void Phase::StartPhase(bool isRev) {
    if (_currentIdx != _phIdx) return;
    if (!gameObject()->ActiveInHierarchy()) {
        // An inactive object cannot run its action yet; OnEnable makes the start later.
        _isStoppingStart = true;
        return;
    }
    if (isRev) {
        if (_forRev) revAction();
    } else if (_forNom) {
        nomAction();
    }
}

// ---- enabling, invalidation, reverting --------------------------------------------------------------------

void Phase::OnEnable() {
    if (_isStoppingStart) {
        _isStoppingStart = false;
        // StartPhase checks the index again, so a pending start is dropped if the group has left
        // this step in the meantime.
        StartPhase(_isCurRev);
    }
    if (_isStoppingTw) {
        _isStoppingTw = false;
        TwHelper::Play(InstanceId());
    }
}

void Phase::OnDisable() {
    if (TwHelper::IsTweening(InstanceId())) {
        TwHelper::Pause(InstanceId());
        // Marks that the pause was made here, so OnEnable resumes only what this method stopped.
        _isStoppingTw = true;
    }
}

void Phase::OnDestroy() {
    destroyOrLvClearOrRevert();
}

void Phase::ForceInvalidatio() {
    // Must precede the reset of _currentIdx. Only the first member writes the line, so
    // invalidating the whole group does not log one end per phase.
    if (_currentIdx >= 0 && !_phAry.empty() && _phAry.front().Get() == this) traceStep(_currentIdx, "end");
    _currentIdx = -1;
    destroyOrLvClearOrRevert();
    SetEnabled(false);
    // Cleared after SetEnabled, in case disabling runs OnDisable and marks tweens as paused.
    _isStoppingStart = false;
    _isStoppingTw = false;
}

// Rewinds this phase alone to step 0, forwards, and starts nothing; restarting is left to the
// caller so that several phases can be rewound first.
void Phase::revertReadyState() {
    if (IsComment() || !Enabled()) return;
    _currentIdx = 0;
    _isCurRev = false;
    _isStoppingStart = false;
    _isStoppingTw = false;
    destroyOrLvClearOrRevert();
}

void Phase::ForceRevertReady() {
    if (IsComment() || !Enabled()) return;
    revertReadyState();
    restartIfFirst();
}

void ResetPhaseOnDeactivate::OnCreate() {
    std::vector<Phase*> found;
    gameObject()->GetComponentsInChildren(found, false);
    // Collected once at creation, so phases added to the object later are not reset.
    _phs.assign(found.begin(), found.end());
}

void ResetPhaseOnDeactivate::OnDisable() {
    // Every phase is reverted before any group restarts, so that a restart waiting for the object to be
    // shown again is not cleared by the revert of a later phase of the same step.
    for (auto& r : _phs)
        if (Phase* p = r.Get()) p->revertReadyState();
    for (auto& r : _phs)
        if (Phase* p = r.Get(); p && p->Enabled() && !p->IsComment()) p->restartIfFirst();
}

} // namespace GOAP
