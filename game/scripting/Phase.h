#pragma once
// Level scripting: phases. The Phase components on one scene object that share a group index form a phase
// group, a sequence of numbered steps that runs forward (normal) and, where the designer allows it, in
// reverse. The phases of one step run together; the step's anchor (the phase that takes longest) moves the
// group on when it ends, to the next step that has something to run in the direction of travel.
//
// Layering: game/scripting builds on game/core, game/gameplay, game/ground and game/services; of those only
// game/core includes game/scripting: the level flow (LevelM), which stops every phase and switch at the
// flush, and the content check, which checks the scripts.

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace GOAP {

class Phase : public engine::Component {
public:
    // Designer fields.
    int _phIdx = 0;        // step index within the group
    int _wholeIdx = 0;     // running number of the phase on its object (labels only)
    bool _sameIdx = false; // editor bookkeeping
    bool _newPhGrp = false;
    int _phGrpIdx = 0;
    bool _forNom = true;  // runs when its step is entered in the normal direction
    bool _forRev = false; // runs when its step is entered in reverse
    float _delay = 0.0f;  // seconds; what it means depends on the kind
    std::string _memo;

    // The kind's properties.
    virtual std::string DefaultMemo() const = 0;
    virtual bool IsAlone() const = 0; // always the anchor of its step
    virtual bool UseDelay() const { return false; }
    // Seconds from the start of the step to this phase's end; the longest one anchors the step.
    virtual float FinishTime() const { return _delay; }
    virtual bool CanGrpAlone() const { return false; }
    virtual bool IsComment() const { return false; }

    // The group's current step as this phase sees it; -1 once the group has ended or was invalidated.
    int CurrentIdx() const { return _currentIdx; }
    bool IsCurRev() const { return _isCurRev; }

    int PhIdx() const { return _phIdx; }
    int WholeIdx() const { return _wholeIdx; }
    bool NewPhGrp() const { return _newPhGrp; }
    int PhGrpIdx() const { return _phGrpIdx; }
    bool IsForNom() const { return _forNom; }
    bool IsForRev() const { return _forRev; }
    bool IsCurrent() const { return _currentIdx == _phIdx; }
    std::string StrIdxs() const;   // "(7) 1-3": whole index, group, step
    std::string Introduct() const; // object name, StrIdxs and kind
    bool IsRunnable() const { return Enabled() && !IsComment(); }

    // The phase has finished: the anchor of the current step moves the group on in its direction.
    void endAction();
    void flowDown() { flow(_phIdx + 1, false, false); }
    void flowUp() { flow(_phIdx - 1, true, false); }
    void jumpPhase(int idx, bool up, bool relative) { flow(relative ? _phIdx + idx : idx, up, false); }
    // Moves the group to step idx (the next non-empty one in the direction of travel); a step outside
    // 0.._maxPhIdx ends the group. Ignored unless this phase's step is the current one.
    void flow(int idx, bool up, bool isStart);
    void StartPhase(bool isRev);
    bool IsAnchor(bool isRev) const { return isRev ? _isRevAnchor : _isNomAnchor; }
    // Stops this phase for good (the level's flush): nothing pending, component disabled.
    void ForceInvalidatio();
    // Back to the state right after creation; the group's first phase restarts the flow at step 0.
    void ForceRevertReady();
    // The two halves of ForceRevertReady, for reverting a whole group before any of it restarts.
    void revertReadyState();
    void restartIfFirst();

    // The group tables, as built at creation.
    int MaxPhIdx() const { return _maxPhIdx; }
    const std::vector<engine::Ref<Phase>>& PhAry() const { return _phAry; }
    const std::vector<std::vector<engine::Ref<Phase>>>& NomAry() const { return _nomAry; }
    const std::vector<std::vector<engine::Ref<Phase>>>& RevAry() const { return _revAry; }
    bool IsStoppingStart() const { return _isStoppingStart; }
    bool IsStoppingTw() const { return _isStoppingTw; }

    void OnCreate() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<Phase>& b);

    // Nested flows deeper than this (a loop of steps that all end at once) end the group instead.
    static constexpr int MAX_FLOW_DEPTH = 256;

protected:
    virtual void reset() = 0;
    virtual void setup() = 0;
    virtual void destroyOrLvClearOrRevert() = 0;
    virtual void nomAction() = 0;
    virtual void revAction() = 0;
    virtual void endedPhByOther() = 0;

    void SetCurrentIdx(int v) { _currentIdx = v; }
    void SetIsCurRev(bool v) { _isCurRev = v; }
    // Kills every tween and delayed call of this phase.
    void kill() const;
    // A delayed call in game time tagged with this phase; t <= 0 runs it now.
    void after(float t, std::function<void()> act);

private:
    void build();
    void setCurrentOnGroup(int idx, bool rev);
    void traceStep(int step, const char* what) const;

    int _currentIdx = 0;
    bool _isCurRev = false;
    bool _isNomAnchor = false, _isRevAnchor = false;
    int _maxPhIdx = 0;
    std::vector<engine::Ref<Phase>> _phAry;
    std::vector<std::vector<engine::Ref<Phase>>> _nomAry, _revAry;
    bool _isStoppingStart = false;
    bool _isStoppingTw = false;
    bool _built = false;
};

// On an object whose gimmicks should start over each time it is shown: when the object is deactivated,
// every phase found at creation on it and on the active objects below it is reverted.
class ResetPhaseOnDeactivate : public engine::Component {
public:
    const std::vector<engine::Ref<Phase>>& Phs() const { return _phs; }
    void OnCreate() override;
    void OnDisable() override;

private:
    std::vector<engine::Ref<Phase>> _phs;
};

// The object's path below the level root (or its scene root), for traces and messages.
std::string ScriptPath(const engine::GameObject* g);

} // namespace GOAP
