/*
 * Works out when each kind of switch is on and tells listeners about changes. IsOn and tick both
 * go through checkSwitchOn, which calls the kind's isCheckFulfill and stores the answer for the
 * frame. Regions compare a target's position with their own centre, and a game-state switch
 * repeats a flag set by a GmStateM event. Groups and inverters read other switches through IsOn,
 * so a chain is brought up to date from the reader down, whatever the update order.
 */
#include "game/scripting/Switch.h"

#include "engine/app/Trace.h"
#include "engine/core/GameObject.h"
#include "engine/time/Time.h"
#include "game/gameplay/ITarget.h"
#include "game/gameplay/PThumbM.h"
#include "game/gameplay/PlayerBallM.h"
#include "game/ground/DFolderM.h"
#include "game/scripting/Phase.h"

#include <algorithm>
#include <cmath>

using namespace engine;

namespace GOAP {

namespace {
// Initialisers in one source file run from top to bottom, so each base is registered before the
// types that name it. The two registered with false are abstract.
const bool s_regSwitch = RegisterComponent<Switch>("Switch", false);
const bool s_regRegion = RegisterComponent<SWRegionBase, Switch>("SWRegionBase", false);
const bool s_regCube = RegisterComponent<SWCube, SWRegionBase>("SWCube");
const bool s_regCyl = RegisterComponent<SWCylinder, SWRegionBase>("SWCylinder");
const bool s_regSphere = RegisterComponent<SWSphere, SWRegionBase>("SWSphere");
const bool s_regPlanar = RegisterComponent<SWPlanar, SWRegionBase>("SWPlanar");
const bool s_regRect = RegisterComponent<SWRect, SWRegionBase>("SWRect");
const bool s_regGm = RegisterComponent<SWGmState, Switch>("SWGmState");
const bool s_regGroup = RegisterComponent<SWGroup, Switch>("SWGroup");
const bool s_regCount = RegisterComponent<SWGroupCompareNum, Switch>("SWGroupCompareNum");
const bool s_regInv = RegisterComponent<SWInverse, Switch>("SWInverse");
// Content writes these by name.
const bool s_enumNames =
    RegisterEnum<SWRegionBase::TargetType>({{"PlayerBall", SWRegionBase::TargetType::PlayerBall},
                                            {"PlayerThumb", SWRegionBase::TargetType::PlayerThumb}}) &&
    RegisterEnum<SWGroup::OperationType>({{"OR", SWGroup::OperationType::OR},
                                          {"AND", SWGroup::OperationType::AND},
                                          {"NOR", SWGroup::OperationType::NOR},
                                          {"NAND", SWGroup::OperationType::NAND},
                                          {"XOR", SWGroup::OperationType::XOR}}) &&
    RegisterEnum<SWGroupCompareNum::OperationType>(
        {{"Less", SWGroupCompareNum::OperationType::Less},
         {"LessOrEqual", SWGroupCompareNum::OperationType::LessOrEqual},
         {"Equal", SWGroupCompareNum::OperationType::Equal},
         {"GreaterOrEqual", SWGroupCompareNum::OperationType::GreaterOrEqual},
         {"Greater", SWGroupCompareNum::OperationType::Greater}});
const bool s_regMimic = RegisterComponent<MimicWhileSwOn>("MimicWhileSwOn");
} // namespace

// ---- Switch -----------------------------------------------------------------------------------------------

void Switch::Reflect(TypeBuilder<Switch>& b) {
    b.Field("Memo", &Switch::Memo);
}

// A disabled switch returns early and keeps its last state, which IsOn still reports. _checking
// stops cycles: an inverter that refers to itself gets its old state from the inner IsOn, so false
// becomes true instead of recursing without end.
void Switch::checkSwitchOn() {
    if (!IsActiveAndEnabled()) return;
    const int frame = Time::FrameCount();
    if (_timeLastCheck == frame || _checking) return;
    _checking = true;
    const bool now = isCheckFulfill();
    _checking = false;
    ++_computations;
    _isChanged = now != _swState;
    _swState = now;
    _timeLastCheck = frame;
    if (_isChanged && Trace::IsEnabled()) Trace::Emit("switch", ScriptPath(gameObject()), now ? "on" : "off");
}

// Without listeners nothing is computed here. If a reader's IsOn already computed this frame,
// checkSwitchOn does nothing, but _isChanged is still set and the change is reported all the same.
void Switch::tick() {
    if (EventTurn.Count() == 0) return;
    checkSwitchOn();
    if (_isChanged) {
        // Cleared first, so a switch that stops computing does not report the same change again.
        _isChanged = false;
        EventTurn.Invoke(_swState);
    }
}

// Also freezes the state: IsOn goes on returning the value computed last.
void Switch::ForceDisable() {
    SetEnabled(false);
    EventTurn = HCallback<bool>();
}

// ---- regions ----------------------------------------------------------------------------------------------

void SWRegionBase::Reflect(TypeBuilder<SWRegionBase>& b) {
    b.Field("targetType", &SWRegionBase::targetType);
    b.Field("isStatic", &SWRegionBase::isStatic);
}

void SWRegionBase::SetTar(Component* tar) {
    _tar = tar;
}

// Looked up on each use while _tar is empty, so a manager missing at creation is picked up by a
// later check, and SetTar with null goes back to the manager.
ITarget* SWRegionBase::target() {
    if (!_tar) {
        if (targetType == TargetType::PlayerThumb)
            _tar = PThumbM::ST();
        else
            _tar = PlayerBallM::ST();
    }
    return dynamic_cast<ITarget*>(_tar.Get());
}

// A region that is not static keeps its default centre and axes until its first check or a direct
// updatePosAndNormals call; IsInside uses whatever is stored.
void SWRegionBase::setup() {
    _tra = transform();
    if (isStatic) updatePosAndNormals();
    target();
    uniqueSetup();
}

void SWRegionBase::updatePosAndNormals() {
    if (!_tra) _tra = transform();
    _centerPos = DFolderM::SubPos(_tra->Position());
    updateUniqueValue();
}

// No usable target means off. A moving region is refreshed just before the test, so it is judged
// by its current pose.
bool SWRegionBase::isCheckFulfill() {
    ITarget* t = target();
    if (!t || !t->CanUseAsTar()) return false;
    if (!isStatic) updatePosAndNormals();
    return isInsideOfRegion(t->GmSpcPos() - _centerPos);
}

// Half the scale is the reach either side of the centre: (4, 2, 6) reaches 2 sideways, 1 up and 3
// forward.
void SWCube::updateUniqueValue() {
    _vecRt = _tra->Right();
    _vecFr = _tra->Forward();
    _vecUp = _tra->Up();
    _range = _tra->LossyScale() * 0.5f;
}

// Projecting onto the region's own axes makes the test follow its rotation. A point exactly on a
// face is inside.
bool SWCube::isInsideOfRegion(glm::vec3 r) {
    return std::abs(glm::dot(r, _vecRt)) <= _range.x && std::abs(glm::dot(r, _vecFr)) <= _range.z &&
           std::abs(glm::dot(r, _vecUp)) <= _range.y;
}

// The larger of x and z gives a round section: scale (4, 2, 6) gives radius 3, stored as 9, and
// half height 1.
void SWCylinder::updateUniqueValue() {
    const glm::vec3 s = _tra->LossyScale();
    const float rad = std::max(s.x, s.z) * 0.5f;
    _radPow2 = rad * rad;
    _rangeY = s.y * 0.5f;
}

bool SWCylinder::isInsideOfRegion(glm::vec3 r) {
    return std::abs(r.y) <= _rangeY && r.x * r.x + r.z * r.z <= _radPow2;
}

void SWSphere::updateUniqueValue() {
    const glm::vec3 s = _tra->LossyScale();
    const float rad = std::max({s.x, s.y, s.z}) * 0.5f;
    _radPow2 = rad * rad;
}

// Compares squares, so no square root is needed; the surface counts as inside.
bool SWSphere::isInsideOfRegion(glm::vec3 r) {
    return glm::dot(r, r) <= _radPow2;
}

void SWPlanar::updateUniqueValue() {
    _normal = _tra->Up();
}

// On for the whole half-space Up points into, the plane itself included; scale has no effect.
bool SWPlanar::isInsideOfRegion(glm::vec3 r) {
    return glm::dot(r, _normal) >= 0.0f;
}

void SWRect::updateUniqueValue() {
    _vecRt = _tra->Right();
    _vecFr = _tra->Forward();
    const glm::vec3 s = _tra->LossyScale();
    _rangeX = s.x * 0.5f;
    _rangeZ = s.z * 0.5f;
}

// There is no test along Up, so the area has no height limit.
bool SWRect::isInsideOfRegion(glm::vec3 r) {
    return std::abs(glm::dot(r, _vecRt)) <= _rangeX && std::abs(glm::dot(r, _vecFr)) <= _rangeZ;
}

// ---- game state ------------------------------------------------------------------------------------------

void SWGmState::Reflect(TypeBuilder<SWGmState>& b) {
    b.Field("State", &SWGmState::State);
    b.Field("BlockBecomeOff", &SWGmState::BlockBecomeOff);
}

void SWGmState::setup() {
    GmStateM::AddEventStateChanged(GmStateM::Evt::Make(this, &SWGmState::onChanged));
}

// With BlockBecomeOff the first match removes the handler, so no later change can clear _switch.
// Readers see the flag at the next computation, which is a frame later if this frame's is already
// done.
void SWGmState::onChanged(GmState cur, GmState) {
    _switch = cur == State;
    if (_switch && BlockBecomeOff)
        GmStateM::RemEventStateChanged(GmStateM::Evt::Make(this, &SWGmState::onChanged));
}

// The handler is still registered if the state never matched or BlockBecomeOff is false, and must
// not outlive this object.
void SWGmState::OnDestroy() {
    GmStateM::RemEventStateChanged(GmStateM::Evt::Make(this, &SWGmState::onChanged));
}

// ---- groups -----------------------------------------------------------------------------------------------

std::vector<Ref<Switch>> CollectGroupMembers(GameObject* owner, bool useChildren,
                                             const std::vector<Ref<Switch>>& list) {
    // Starts at the children, so a group does not find itself this way. The search goes below
    // nested groups too: a child OR group with one of its two switches on adds 2 to a
    // SWGroupCompareNum, one for itself and one for the member.
    std::vector<Switch*> found;
    if (useChildren && owner)
        for (int i = 0; i < owner->ChildCount(); ++i) owner->Child(i)->GetComponentsInChildren(found, true);
    for (auto& r : list)
        if (r) found.push_back(r.Get());
    std::vector<Ref<Switch>> out;
    // A switch found twice would count as two in XOR and in SWGroupCompareNum.
    for (Switch* s : found)
        if (std::none_of(out.begin(), out.end(), [s](const Ref<Switch>& o) { return o.Get() == s; }))
            out.push_back(s);
    return out;
}

void SWGroup::Reflect(TypeBuilder<SWGroup>& b) {
    b.Field("Operation", &SWGroup::Operation);
    b.Field("UseChildSwitches", &SWGroup::UseChildSwitches);
    b.Field("Switchs", &SWGroup::Switchs);
}

void SWGroup::setup() {
    _switchs = CollectGroupMembers(gameObject(), UseChildSwitches, Switchs);
}

// An empty reference counts as off. With no members, AND and NOR are on while OR, NAND and XOR are
// off.
bool SWGroup::isCheckFulfill() {
    auto on = [](const Ref<Switch>& r) { return r && r->IsOn(); };
    switch (Operation) {
    case OperationType::OR:
        return std::any_of(_switchs.begin(), _switchs.end(), on);
    case OperationType::AND:
        return std::all_of(_switchs.begin(), _switchs.end(), on);
    case OperationType::NOR:
        return std::none_of(_switchs.begin(), _switchs.end(), on);
    case OperationType::NAND:
        return !std::all_of(_switchs.begin(), _switchs.end(), on);
    case OperationType::XOR: {
        int n = 0;
        for (auto& r : _switchs)
            if (on(r)) ++n;
        // Exactly one, not an odd number: three members on give off.
        return n == 1;
    }
    }
    return false;
}

void SWGroupCompareNum::Reflect(TypeBuilder<SWGroupCompareNum>& b) {
    b.Field("CompareType", &SWGroupCompareNum::CompareType);
    b.Field("Value", &SWGroupCompareNum::Value);
    b.Field("UseChildSwitches", &SWGroupCompareNum::UseChildSwitches);
    b.Field("Switches", &SWGroupCompareNum::Switches);
}

void SWGroupCompareNum::setup() {
    _switchs = CollectGroupMembers(gameObject(), UseChildSwitches, Switches);
}

// With three members on and Value 2, Greater and GreaterOrEqual hold and the other comparisons
// fail.
bool SWGroupCompareNum::isCheckFulfill() {
    int n = 0;
    for (auto& r : _switchs)
        if (r && r->IsOn()) ++n;
    switch (CompareType) {
    case OperationType::Less:
        return n < Value;
    case OperationType::LessOrEqual:
        return n <= Value;
    case OperationType::Equal:
        return n == Value;
    case OperationType::GreaterOrEqual:
        return n >= Value;
    case OperationType::Greater:
        return n > Value;
    }
    return false;
}

void SWInverse::Reflect(TypeBuilder<SWInverse>& b) {
    b.Field("_Switch", &SWInverse::Switch_);
}

bool SWInverse::isCheckFulfill() {
    // An unset reference gives off, not the negation of off.
    if (!Switch_) return false;
    return !Switch_->IsOn();
}

} // namespace GOAP

// ---- MimicWhileSwOn ---------------------------------------------------------------------------------------

void MimicWhileSwOn::Reflect(TypeBuilder<MimicWhileSwOn>& b) {
    b.Field("Target", &MimicWhileSwOn::Target);
    b.Field("Template", &MimicWhileSwOn::Template);
    b.Field("startSwitch", &MimicWhileSwOn::startSwitch);
}

// Runs after the Update calls, so a pose they set is copied in the same frame. When the switch
// goes off, the target keeps the last pose. Values are local, so under different parents the two
// can differ in the world.
void MimicWhileSwOn::LateUpdate() {
    if (startSwitch && !startSwitch->IsOn()) return;
    if (!Template || !Target) return;
    Target->SetLocalPosition(Template->LocalPosition());
    Target->SetLocalRotation(Template->LocalRotation());
    Target->SetLocalScale(Template->LocalScale());
}
