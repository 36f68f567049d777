#pragma once
// Level scripting: switches, the conditions phases test. A switch is on or off, computed on demand and at
// most once per frame, so every reader of a frame sees the same state. Region switches watch the ball or
// the thumb; a game-state switch turns on with a state; group switches combine or count other switches; an
// inverter negates one. MimicWhileSwOn copies a transform while a switch is on.

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "game/core/GmStateM.h"
#include "game/core/HCallback.h"

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

class ITarget;

namespace GOAP {

class Switch : public engine::Component {
public:
    std::string Memo;
    HCallback<bool> EventTurn; // told the new state when it changes (reported by the per-frame step)

    // Refreshes, then the state.
    bool IsOn() {
        checkSwitchOn();
        return _swState;
    }
    // The last computed state, without refreshing.
    bool SwState() const { return _swState; }
    bool IsChanged() const { return _isChanged; }
    int TimeLastCheck() const { return _timeLastCheck; }
    // Recomputes the state, at most once a frame and only while active and enabled.
    void checkSwitchOn();
    void AddEventTurn(const HCallback<bool>::Entry& e) { EventTurn.AddUnique(e); }
    void RemEventTurn(const HCallback<bool>::Entry& e) { EventTurn.Remove(e); }
    // Ends the switch's life for this level: no more steps, no listeners.
    void ForceDisable();
    // How many computations ran (tests, benchmarks).
    int Computations() const { return _computations; }

    virtual std::string DefaultMemo() const = 0;

    void OnCreate() override { setup(); }
    void Update() override { tick(); }

    static void Reflect(engine::TypeBuilder<Switch>& b);

protected:
    virtual void setup() = 0;
    virtual void tick();
    virtual bool isCheckFulfill() = 0;

    bool _swState = false;
    bool _isChanged = false;
    int _timeLastCheck = INT_MIN;

private:
    bool _checking = false; // guards against a switch that refers back to itself
    int _computations = 0;
};

class SWRegionBase : public Switch {
public:
    enum class TargetType : int32_t { PlayerBall = 0, PlayerThumb = 1 };
    TargetType targetType = TargetType::PlayerBall;
    bool isStatic = false; // the region never moves: centre and axes are taken once at creation

    glm::vec3 CenterPos() const { return _centerPos; }
    // Puts a target in place of the ball or thumb manager (a component implementing ITarget).
    void SetTar(engine::Component* tar);
    // Whether a game-space point lies inside, with the region's current values.
    bool IsInside(glm::vec3 gmSpcPos) { return isInsideOfRegion(gmSpcPos - _centerPos); }
    void updatePosAndNormals();

    static void Reflect(engine::TypeBuilder<SWRegionBase>& b);

protected:
    void setup() override;
    bool isCheckFulfill() override;
    virtual void uniqueSetup() {}
    virtual void updateUniqueValue() {}
    virtual bool isInsideOfRegion(glm::vec3 relativePos) = 0;
    ITarget* target();

    engine::Transform* _tra = nullptr;
    engine::Ref<engine::Component> _tar;
    glm::vec3 _centerPos{0.0f};
};

class SWCube : public SWRegionBase {
public:
    std::string DefaultMemo() const override { return "箱型エリアの内部にいればON ※親の回転拡大も反映"; }

protected:
    void updateUniqueValue() override;
    bool isInsideOfRegion(glm::vec3 r) override;
    glm::vec3 _vecRt{1, 0, 0}, _vecFr{0, 0, 1}, _vecUp{0, 1, 0}, _range{0.5f};
};

class SWCylinder : public SWRegionBase {
public:
    std::string DefaultMemo() const override { return "筒型エリアの内部にいればON ※回転無視"; }

protected:
    void updateUniqueValue() override;
    bool isInsideOfRegion(glm::vec3 r) override;
    float _radPow2 = 0.25f, _rangeY = 0.5f;
};

class SWSphere : public SWRegionBase {
public:
    std::string DefaultMemo() const override { return "球型エリアの内部にいればON"; }

protected:
    void updateUniqueValue() override;
    bool isInsideOfRegion(glm::vec3 r) override;
    float _radPow2 = 0.25f;
};

class SWPlanar : public SWRegionBase {
public:
    std::string DefaultMemo() const override { return "平面の表側にいればON ※親の回転拡大も反映"; }

protected:
    void updateUniqueValue() override;
    bool isInsideOfRegion(glm::vec3 r) override;
    glm::vec3 _normal{0, 1, 0};
};

class SWRect : public SWRegionBase {
public:
    std::string DefaultMemo() const override { return "二次元の四角エリアにいればON ※親の回転拡大も反映"; }

protected:
    void updateUniqueValue() override;
    bool isInsideOfRegion(glm::vec3 r) override;
    glm::vec3 _vecRt{1, 0, 0}, _vecFr{0, 0, 1};
    float _rangeX = 0.5f, _rangeZ = 0.5f;
};

class SWGmState : public Switch {
public:
    GmState State = GmState::Play;
    bool BlockBecomeOff = true; // once on, stays on for the rest of the level

    std::string DefaultMemo() const override { return "ゲームスタート時にON"; }
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<SWGmState>& b);

protected:
    void setup() override;
    bool isCheckFulfill() override { return _switch; }

private:
    void onChanged(GmState cur, GmState pre);
    bool _switch = false;
};

class SWGroup : public Switch {
public:
    enum class OperationType : int32_t { OR = 0, AND = 1, NOR = 2, NAND = 3, XOR = 4 };
    OperationType Operation = OperationType::OR;
    bool UseChildSwitches = true;
    std::vector<engine::Ref<Switch>> Switchs;

    std::string DefaultMemo() const override { return "子階層、リストのSWをグループ化"; }
    const std::vector<engine::Ref<Switch>>& Members() const { return _switchs; }

    static void Reflect(engine::TypeBuilder<SWGroup>& b);

protected:
    void setup() override;
    bool isCheckFulfill() override;

private:
    std::vector<engine::Ref<Switch>> _switchs;
};

class SWGroupCompareNum : public Switch {
public:
    enum class OperationType : int32_t {
        Less = 0,
        LessOrEqual = 1,
        Equal = 2,
        GreaterOrEqual = 3,
        Greater = 4
    };
    OperationType CompareType = OperationType::Equal;
    int Value = 2;
    bool UseChildSwitches = true;
    std::vector<engine::Ref<Switch>> Switches;

    std::string DefaultMemo() const override { return "子階層、リストのSWのOnの数を比較"; }
    const std::vector<engine::Ref<Switch>>& Members() const { return _switchs; }

    static void Reflect(engine::TypeBuilder<SWGroupCompareNum>& b);

protected:
    void setup() override;
    bool isCheckFulfill() override;

private:
    std::vector<engine::Ref<Switch>> _switchs;
};

class SWInverse : public Switch {
public:
    engine::Ref<Switch> Switch_; // the switch negated (designer key "_Switch")

    std::string DefaultMemo() const override { return "スイッチ反転"; }

    static void Reflect(engine::TypeBuilder<SWInverse>& b);

protected:
    void setup() override {}
    bool isCheckFulfill() override;
};

// Members of a group switch: the switches on each direct child and below it (inactive ones included), child
// by child, when useChildren; then the list; each switch once, at its first place.
std::vector<engine::Ref<Switch>> CollectGroupMembers(engine::GameObject* owner, bool useChildren,
                                                     const std::vector<engine::Ref<Switch>>& list);

} // namespace GOAP

// Copies a template transform's local pose to a target after all updates, while a switch is on (always,
// without a switch).
class MimicWhileSwOn : public engine::Component {
public:
    engine::Ref<engine::Transform> Target;
    engine::Ref<engine::Transform> Template;
    engine::Ref<GOAP::Switch> startSwitch;

    void LateUpdate() override;
    static void Reflect(engine::TypeBuilder<MimicWhileSwOn>& b);
};
