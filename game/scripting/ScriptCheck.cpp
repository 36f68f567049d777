/*
 * Walks a level's object tree and collects a message for each scripting mistake it finds, without
 * running a phase. CheckScripts hands each phase to CheckPhase, for checks that need nothing but
 * the phase itself, and files it under its group index. CheckGroup then looks at each group as a
 * whole, because step order, jump targets and endless loops depend on the other phases in it. All
 * of them write through one Reporter into the list that CheckScripts returns.
 */
#include "game/scripting/ScriptCheck.h"

#include "engine/core/GameObject.h"
#include "game/scripting/PHTween.h"
#include "game/scripting/PhaseKinds.h"
#include "game/scripting/Switch.h"

#include <map>

using namespace engine;

namespace GOAP {

namespace {

// The object's path below the checked root ("Gate/Wall"); the root itself by its name.
std::string PathBelow(const GameObject* g, const GameObject* root) {
    // Climbs from g and puts each parent's name in front. For the root the loop does not run,
    // which leaves p empty and selects the root's own name.
    std::string p;
    for (const GameObject* x = g; x && x != root; x = x->Parent())
        p = p.empty() ? x->name : x->name + "/" + p;
    return p.empty() && g ? g->name : p;
}

// Refers to the list and root of one CheckScripts call, so it must not outlive them.
struct Reporter {
    std::vector<std::string>& out;
    const GameObject* root;
    void operator()(const Component* c, const char* field, const std::string& what) const {
        out.push_back(PathBelow(c->gameObject(), root) + " (" + std::string(c->TypeName()) + "): field `" +
                      field + "`: " + what);
    }
};

// Valid values run from 0 to EASE_TYP_COUNT - 1. The messages in CheckPhase spell the range as
// fixed text, which does not follow the constant.
bool KnownEase(EaseTyp e) {
    const int v = static_cast<int>(e);
    return v >= 0 && v < EASE_TYP_COUNT;
}

// Whether a phase ends its step within the call that starts it, whatever the switches say.
bool EndsAtOnce(const Phase* p) {
    if (!p->Enabled() || p->IsComment()) return true; // not runnable: takes no time
    if (dynamic_cast<const PHJump*>(p) || dynamic_cast<const PHJumpTimesReset*>(p) ||
        dynamic_cast<const PHRandRot*>(p) || dynamic_cast<const PHPassSender*>(p))
        return true;
    // Timed phases count as instant only with a finish time of zero or less: a wait of 0 does, one
    // of 0.5 does not.
    if (dynamic_cast<const PHWait*>(p) || dynamic_cast<const PHTween*>(p) ||
        dynamic_cast<const PHMorph*>(p) || dynamic_cast<const PHObj*>(p) || dynamic_cast<const PHSound*>(p) ||
        dynamic_cast<const PHFocus*>(p))
        return p->FinishTime() <= 0.0f;
    // Unlisted kinds count as taking time, so the loop check stays silent about them rather than
    // report a loop it cannot prove.
    return false; // waits for something, or may
}

// A jump that comes back for ever: PHJump always, PHJumpTimes when it jumps after counting.
bool JumpsForEver(const PHJump* j) {
    if (auto* t = dynamic_cast<const PHJumpTimes*>(j)) return t->m_baseTyp == PHJumpTimes::BaseTyp::無視;
    return true;
}

void CheckGroup(const std::vector<Phase*>& grp, const Reporter& bad) {
    int prev = 0, maxIdx = 0;
    for (const Phase* p : grp) {
        // Equal indices pass, since phases may share a step. prev keeps the highest index so far,
        // so 0, 3, 1, 2 reports both 1 and 2 against step 3.
        if (p->_phIdx < 0)
            bad(p, "_phIdx", std::to_string(p->_phIdx) + " is negative: the step is never entered");
        else if (p->_phIdx < prev)
            bad(p, "_phIdx",
                "step " + std::to_string(p->_phIdx) + " stands after step " + std::to_string(prev) +
                    " of its group: a group's phases stand in ascending step order");
        prev = std::max(prev, p->_phIdx);
        maxIdx = p->_phIdx;
    }
    auto inGroup = [&](const Phase* t) { return std::find(grp.begin(), grp.end(), t) != grp.end(); };
    // A target has to be one of the phases in grp; a phase of another group does not count, even
    // with a matching step number.
    auto checkTarget = [&](const Phase* from, const Phase* t, const char* field) {
        if (!t) {
            bad(from, field, "not set: the jump goes to step 999 and ends the group");
        } else if (!inGroup(t)) {
            bad(from, field,
                "'" + PathBelow(t->gameObject(), bad.root) + "' " + std::string(t->TypeName()) + " " +
                    t->StrIdxs() + " is not in this phase's group: the jump goes to step " +
                    std::to_string(t->_phIdx) +
                    (t->_phIdx > maxIdx ? ", which the group does not have, and ends it" : " of this group"));
        }
    };
    // Steps that end at once, in the normal direction (a step with nothing to run is skipped: at once too).
    std::map<int, bool> instant;
    for (const Phase* p : grp)
        if (p->_forNom) {
            // emplace leaves an existing entry alone, so the value is the AND over the step's
            // forward phases: a wait of 0 and a tween of 1 sharing step 2 give true, then false.
            auto [it, added] = instant.emplace(p->_phIdx, true);
            it->second = it->second && EndsAtOnce(p);
        }
    auto stepInstant = [&](int s) {
        auto it = instant.find(s);
        return it == instant.end() || it->second;
    };
    for (const Phase* p : grp) {
        if (auto* j = dynamic_cast<const PHJump*>(p)) {
            checkTarget(p, j->_jmpPh.Get(), "_jmpPh");
            const Phase* t = j->_jmpPh.Get();
            if (t && inGroup(t) && !j->_isUp && p->_forNom && JumpsForEver(j) && t->_phIdx <= p->_phIdx) {
                bool spins = true;
                // The jump's own step is left out: from step 5 back to 2, steps 2, 3 and 4 must
                // all be instant. A jump to its own step scans nothing and is reported.
                for (int s = t->_phIdx; s < p->_phIdx && spins; ++s) spins = stepInstant(s);
                if (spins)
                    bad(p, "_jmpPh",
                        "jumps back to step " + std::to_string(t->_phIdx) +
                            " through steps that all end at once: the group loops for ever within one frame");
            }
        }
        if (auto* d = dynamic_cast<const PHDivide*>(p)) {
            if (!d->_sw) bad(p, "_sw", "not set: the branch can never test its switch");
            // A target is required only when that side's action is Jump.
            if (d->_onAct == PHDivide::ActTyp::Jump) checkTarget(p, d->_onJmpPh.Get(), "_onJmpPh");
            if (d->_offAct == PHDivide::ActTyp::Jump) checkTarget(p, d->_offJmpPh.Get(), "_offJmpPh");
        }
    }
}

// Made for disabled phases too. The tests do not exclude each other, so one phase can collect
// several messages.
void CheckPhase(const Phase* p, const Reporter& bad) {
    if (auto* c = dynamic_cast<const PHCheckSW*>(p); c && !c->_sw)
        bad(p, "_sw", "not set: the group waits at this step for good");
    if (auto* t = dynamic_cast<const PHTween*>(p)) {
        if (!t->_tarTra) bad(p, "_tarTra", "not set: nothing to animate");
        if (!KnownEase(t->_easeCurve))
            bad(p, "_easeCurve",
                "unknown ease " + std::to_string(static_cast<int>(t->_easeCurve)) + " (0..10)");
    }
    if (auto* m = dynamic_cast<const PHMorph*>(p)) {
        if (!m->_tarTra) bad(p, "_tarTra", "not set: nothing to animate");
        // Each reference is required only for the direction in which the phase takes part.
        if (m->_forNom && !m->_dTraNom) bad(p, "_dTraNom", "not set while the phase runs forward");
        if (m->_forRev && !m->_dTraRev) bad(p, "_dTraRev", "not set while the phase runs in reverse");
        if (!KnownEase(m->_easeC))
            bad(p, "_easeC", "unknown ease " + std::to_string(static_cast<int>(m->_easeC)) + " (0..10)");
    }
    if (auto* f = dynamic_cast<const PHFocus*>(p); f && !f->_fcus)
        bad(p, "_fcus", "not set: no focus marker");
    if (auto* r = dynamic_cast<const PHPassReceiver*>(p); r && !r->_sender)
        bad(p, "_sender", "not set: the receiver can never be told");
}

} // namespace

std::vector<std::string> CheckScripts(const GameObject* levelRoot) {
    std::vector<std::string> out;
    if (!levelRoot) return out;
    Reporter bad{out, levelRoot};
    std::vector<const GameObject*> stack{levelRoot};
    while (!stack.empty()) {
        const GameObject* g = stack.back();
        stack.pop_back();
        // Made afresh for each object, so equal group indices on two objects stay separate groups.
        std::map<int, std::vector<Phase*>> groups; // by group index, each in component order
        for (auto& c : g->Components()) {
            if (auto* p = dynamic_cast<Phase*>(c.get())) {
                groups[p->_phGrpIdx].push_back(p);
                CheckPhase(p, bad);
            }
            if (auto* inv = dynamic_cast<const SWInverse*>(c.get()); inv && !inv->Switch_)
                bad(inv, "_Switch", "not set: the inverter has nothing to negate");
        }
        // Has to wait for the component loop to end, since CheckGroup needs complete groups.
        for (auto& [idx, grp] : groups) CheckGroup(grp, bad);
        // Pushed last to first, so the first child is popped first and messages follow the tree
        // from top to bottom.
        for (int i = g->ChildCount() - 1; i >= 0; --i) stack.push_back(g->Child(i));
    }
    return out;
}

} // namespace GOAP
